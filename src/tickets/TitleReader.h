#pragma once

#include "tickets/TicketText.h"

#include <QByteArray>

namespace tickets {

// The ticket title settings as the printing reads them, live: the window's
// controls when it is open, else what "title.txt" holds.
class TitleReader {
public:
    virtual ~TitleReader() = default;
    virtual bool chkLPT() = 0;
    virtual bool chkPrint() = 0;
    // txtTitle(i), i = 0..3, as the printer's TCVN3 bytes.
    virtual QByteArray txtTitle(int i) = 0;

    TicketTitles titles() { return {txtTitle(0), txtTitle(1), txtTitle(2), txtTitle(3)}; }
};

} // namespace tickets
