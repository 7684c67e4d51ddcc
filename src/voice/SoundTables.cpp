/*
 * Copies the three language lists into fixed tables of 51 paths, and maps a language code and a
 * sound index to one path.
 */
#include "SoundTables.h"

namespace voice {

namespace {
void fill(SoundTables::Table& t, const QStringList& list) {
    for (int i = 0; i < snd::Count; ++i)
        t[size_t(i)] = i < list.size() ? list[i] : QString();
}
} // namespace

void SoundTables::LoadSoundTables(const QStringList& viet, const QStringList& eng, const QStringList& chi) {
    fill(SndViet, viet);
    fill(SndEng, eng);
    fill(SndChi, chi);
}

const SoundTables::Table& SoundTables::table(int lang) const {
    if (lang == LangEng) return SndEng;
    if (lang == LangChi) return SndChi;
    // Any code other than English or Chinese falls back to the Vietnamese table.
    return SndViet;
}

QString SoundTables::file(int lang, int sound) const {
    // An out-of-range index gives an empty path, never an array access.
    if (sound < 0 || sound >= snd::Count) return {};
    return table(lang)[size_t(sound)];
}

} // namespace voice
