/*
 * Builds a bar over one media player: a name label, play, pause and stop buttons, and a label with
 * the player's file and state. The player is held by reference and used in the button lambdas, so
 * it must outlive the bar. Each button acts on the player and then redraws the label, and the
 * player's end of stream redraws it too.
 */
#include "PlayerBar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace voice {

PlayerBar::PlayerBar(const QString& name, platform::MediaPlayer& player, QWidget* parent)
    : QFrame(parent), player_(player) {
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    auto* title = new QLabel(name, this);
    title->setMinimumWidth(34);
    row->addWidget(title);
    // Captures `row` by reference; the lambda is used only while the constructor runs.
    auto button = [&](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    play_ = button(QStyle::SP_MediaPlay, QStringLiteral("Play"));
    pause_ = button(QStyle::SP_MediaPause, QStringLiteral("Pause"));
    stop_ = button(QStyle::SP_MediaStop, QStringLiteral("Stop"));
    file_ = new QLabel(this);
    file_->setMinimumWidth(60);
    row->addWidget(file_, 1);
    connect(play_, &QToolButton::clicked, this, [this] {
        player_.play();
        refresh();
    });
    connect(pause_, &QToolButton::clicked, this, [this] {
        player_.pause();
        refresh();
    });
    connect(stop_, &QToolButton::clicked, this, [this] {
        player_.stop();
        refresh();
    });
    // Queued, so the redraw runs after the signal's other handlers return and shows the state they
    // leave, such as the next file already started.
    connect(&player_, &platform::MediaPlayer::endOfStream, this, &PlayerBar::refresh, Qt::QueuedConnection);
    refresh();
}

void PlayerBar::refresh() {
    // Play states 0 to 2 index this table; any other value is shown as "closed".
    static const char* const states[] = {"stopped", "paused", "playing"};
    const int s = player_.playState();
    const QString name = QFileInfo(player_.fileName()).fileName();
    const QString state = s >= 0 && s <= 2 ? QString::fromLatin1(states[s]) : QStringLiteral("closed");
    // With no file the label shows the state alone; otherwise, for example, "a.wav — playing".
    file_->setText(name.isEmpty() ? state : name + QStringLiteral(" — ") + state);
    file_->setToolTip(player_.fileName());
}

} // namespace voice
