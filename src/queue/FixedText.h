#pragma once

#include <QByteArray>

namespace queue {

// A text field of a fixed width: whatever is assigned is padded on the right
// with spaces to `Width` characters and cut beyond it, so "12" becomes "12  "
// and "" becomes all spaces. A field that was never assigned stays empty
// (zero length), which tells "never set" apart from "blank".
template <int Width> class FixedText {
public:
    static constexpr int width() { return Width; }

    FixedText() = default;
    FixedText(const QByteArray& text) { assign(text); }
    FixedText(const char* text) { assign(QByteArray(text)); }

    FixedText& operator=(const QByteArray& text) {
        assign(text);
        return *this;
    }
    FixedText& operator=(const char* text) { return *this = QByteArray(text); }

    const QByteArray& bytes() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    bool operator==(const FixedText&) const = default;
    friend bool operator==(const FixedText& a, const QByteArray& b) { return a.text_ == b; }
    friend bool operator==(const FixedText& a, const char* b) { return a.text_ == QByteArray(b); }

private:
    void assign(const QByteArray& text) {
        text_ = text.left(Width);
        if (text_.size() < Width) text_.append(Width - text_.size(), ' ');
    }

    QByteArray text_;
};

} // namespace queue
