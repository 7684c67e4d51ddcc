#pragma once

#include "platform/MediaPlayer.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace voice {

// The face of a media player: its name, play, pause and stop, and the file it holds.
class PlayerBar : public QFrame {
    Q_OBJECT
public:
    PlayerBar(const QString& name, platform::MediaPlayer& player, QWidget* parent = nullptr);
    // Shows the player's file and state again.
    void refresh();

private:
    platform::MediaPlayer& player_;
    QToolButton *play_, *pause_, *stop_;
    QLabel* file_;
};

} // namespace voice
