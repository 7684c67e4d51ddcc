#include "Compose.h"

#include "SoundTables.h"

#include <optional>

namespace voice {

namespace {

// A whole number in the text: spaces around it, an optional sign, decimal digits.
std::optional<long> readWhole(const QString& text) {
    const QString t = text.trimmed();
    int i = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i >= t.size() || t.size() > 9) return std::nullopt;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return std::nullopt;
    return t.toLong();
}

bool isDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Queues the digit of each character, skipping those in `skip`; false at the
// first character that is neither.
bool digits(const QString& text, const QString& skip, int lang, std::vector<Sound>& row) {
    for (const QChar ch : text) {
        if (skip.contains(ch)) continue;
        if (!isDigit(ch)) return false;
        row.push_back({ch.unicode() - '0', lang});
    }
    return true;
}

} // namespace

std::vector<Sound> composeNotify(int lang) {
    return {{snd::Notify, lang}};
}

CallRow composeCall(const QString& formats, int lang, bool joinNumber) {
    CallRow out;
    std::vector<Sound>& row = out.row;
    const QString C = formats.mid(0, 2);
    const QString N = formats.mid(2, 7);
    const QString F = formats.mid(9, 2);

    const std::optional<long> c = readWhole(QStringLiteral("00") + C.trimmed());
    if (!c) {
        out.failed = true;
        return out;
    }
    if (N == QLatin1String("FFFFFFF") || N == QLatin1String("AAAAAAA")) return out;

    row.push_back({snd::BeforeNumber, lang});
    if (!digits(N, QStringLiteral(" AF"), lang, row)) {
        out.failed = true;
        return out;
    }

    row.push_back({snd::BeforeCounter, lang});
    // Whole-number sounds exist for counters 10 to 39; any other counter is spoken digit by digit.
    if (joinNumber && *c >= 10 && *c + snd::WholeCounterBase < snd::Count) {
        row.push_back({int(*c) + snd::WholeCounterBase, lang});
    } else if (!digits(C, QStringLiteral(" "), lang, row)) {
        out.failed = true;
        return out;
    }

    if (!F.isEmpty()) {
        const std::optional<long> floor = readWhole(F + QLatin1Char('0'));
        if (!floor) {
            out.failed = true;
            return out;
        }
        if (*floor > 0) {
            row.push_back({snd::BeforeFloor, lang});
            if (!digits(F, QStringLiteral(" "), lang, row)) {
                out.failed = true;
                return out;
            }
        }
    }
    if (lang == LangChi) row.push_back({snd::Closing, LangChi});
    return out;
}

} // namespace voice
