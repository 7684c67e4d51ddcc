#include "Tcvn3.h"

#include <array>

namespace platform::tcvn3 {

namespace {

constexpr char16_t PrivateBase = 0xF700;

struct Pair {
    unsigned char byte;
    char16_t ch;
};

// The Vietnamese part of the code page.
// clang-format off
constexpr Pair Table[] = {
    // capitals that have their own code
    {0xA1, u'Ă'}, {0xA2, u'Â'}, {0xA3, u'Ê'}, {0xA4, u'Ô'}, {0xA5, u'Ơ'}, {0xA6, u'Ư'}, {0xA7, u'Đ'},
    // small letters with a mark of their own
    {0xA8, u'ă'}, {0xA9, u'â'}, {0xAA, u'ê'}, {0xAB, u'ô'}, {0xAC, u'ơ'}, {0xAD, u'ư'}, {0xAE, u'đ'},
    // combining tone marks: grave, hook above, tilde, acute, dot below
    {0xB0, u'\u0300'}, {0xB1, u'\u0309'}, {0xB2, u'\u0303'}, {0xB3, u'\u0301'}, {0xB4, u'\u0323'},
    // a
    {0xB5, u'à'}, {0xB6, u'ả'}, {0xB7, u'ã'}, {0xB8, u'á'}, {0xB9, u'ạ'},
    // ă
    {0xBB, u'ằ'}, {0xBC, u'ẳ'}, {0xBD, u'ẵ'}, {0xBE, u'ắ'}, {0xC6, u'ặ'},
    // â
    {0xC7, u'ầ'}, {0xC8, u'ẩ'}, {0xC9, u'ẫ'}, {0xCA, u'ấ'}, {0xCB, u'ậ'},
    // e
    {0xCC, u'è'}, {0xCE, u'ẻ'}, {0xCF, u'ẽ'}, {0xD0, u'é'}, {0xD1, u'ẹ'},
    // ê
    {0xD2, u'ề'}, {0xD3, u'ể'}, {0xD4, u'ễ'}, {0xD5, u'ế'}, {0xD6, u'ệ'},
    // i
    {0xD7, u'ì'}, {0xD8, u'ỉ'}, {0xDC, u'ĩ'}, {0xDD, u'í'}, {0xDE, u'ị'},
    // o
    {0xDF, u'ò'}, {0xE1, u'ỏ'}, {0xE2, u'õ'}, {0xE3, u'ó'}, {0xE4, u'ọ'},
    // ô
    {0xE5, u'ồ'}, {0xE6, u'ổ'}, {0xE7, u'ỗ'}, {0xE8, u'ố'}, {0xE9, u'ộ'},
    // ơ
    {0xEA, u'ờ'}, {0xEB, u'ở'}, {0xEC, u'ỡ'}, {0xED, u'ớ'}, {0xEE, u'ợ'},
    // u
    {0xEF, u'ù'}, {0xF1, u'ủ'}, {0xF2, u'ũ'}, {0xF3, u'ú'}, {0xF4, u'ụ'},
    // ư
    {0xF5, u'ừ'}, {0xF6, u'ử'}, {0xF7, u'ữ'}, {0xF8, u'ứ'}, {0xF9, u'ự'},
    // y
    {0xFA, u'ỳ'}, {0xFB, u'ỷ'}, {0xFC, u'ỹ'}, {0xFD, u'ý'}, {0xFE, u'ỵ'},
};
// clang-format on

// Character of each byte 128..255.
const std::array<char16_t, 128>& upperHalf() {
    static const std::array<char16_t, 128> half = [] {
        std::array<char16_t, 128> h{};
        for (int b = 0; b < 128; ++b)
            h[b] = char16_t(PrivateBase + 128 + b);
        for (const Pair& p : Table)
            h[p.byte - 128] = p.ch;
        return h;
    }();
    return half;
}

} // namespace

QString decode(const QByteArray& bytes) {
    const auto& half = upperHalf();
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += QChar(b < 128 ? char16_t(b) : half[b - 128]);
    }
    return out;
}

int byteOf(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) return u;
    if (u >= PrivateBase + 128 && u <= PrivateBase + 255) {
        const int b = u - PrivateBase;
        // Only bytes without a Vietnamese character travel as private-use characters.
        return upperHalf()[b - 128] == u ? b : -1;
    }
    for (const Pair& p : Table)
        if (p.ch == u) return p.byte;
    return -1;
}

bool canEncode(QChar c) {
    return byteOf(c) >= 0;
}

std::optional<QByteArray> encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = byteOf(c);
        if (b < 0) return std::nullopt;
        out += char(b);
    }
    return out;
}

} // namespace platform::tcvn3
