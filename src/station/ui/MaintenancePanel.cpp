/*
 * Wires the main window's maintenance buttons to the tools: each click calls one tools method,
 * some with the current text of Text5 or Text7.
 */
#include "MaintenancePanel.h"

#include "frmMain.h"
#include "station/MaintenanceTools.h"

#include <QLineEdit>
#include <QPushButton>

namespace station {

void bindMaintenanceTools(frmMain& w, MaintenanceTools& tools) {
    MaintenanceTools* t = &tools;
    frmMain* m = &w;
    // The window is the context of each connection, so they end with it; the text fields are read
    // inside the lambda at click time, not when binding.
    QObject::connect(w.cmdAskCPU(), &QPushButton::clicked, m,
                     [t, m] { t->cmdAskCPU_Click(m->Text5()->text()); });
    QObject::connect(w.cmdPrint1(), &QPushButton::clicked, m, [t] { t->cmdPrint1_Click(); });
    QObject::connect(w.cmdSelectCom(), &QPushButton::clicked, m,
                     [t, m] { t->cmdSelectCom_Click(m->Text7()->text()); });
    QObject::connect(w.Command2(), &QPushButton::clicked, m,
                     [t, m] { t->Command2_Click(m->Text7()->text()); });
    QObject::connect(w.cmdTestWZ(), &QPushButton::clicked, m, [t] { t->cmdTestWZ_Click(); });
    QObject::connect(w.Command1(), &QPushButton::clicked, m,
                     [t, m] { t->Command1_Click(m->Text5()->text()); });
    QObject::connect(w.cmdStopSnd(), &QPushButton::clicked, m, [t] { t->cmdStopSnd_Click(); });
}

} // namespace station
