#pragma once

#include <QtGlobal>

namespace queue {

// Language codes of the announcements: LangViet 0, LangChi 1, LangEng 2.
constexpr quint8 LangViet = 0;
constexpr quint8 LangChi = 1;
constexpr quint8 LangEng = 2;

// The sound window's language boxes, read in this order: box 0 Vietnamese,
// 1 English, 2 Chinese, each handing over its language code.
constexpr int LanguageBoxes = 3;
constexpr quint8 languageOfBox(int box) {
    return box == 1 ? LangEng : box == 2 ? LangChi : LangViet;
}

} // namespace queue
