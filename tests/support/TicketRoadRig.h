#pragma once

// The ticket road in process, in virtual time: the real controller link over a
// fake port (COM2 at 9600 baud) to the simulated bus, the ticket printing (its
// titles from "title.txt", "LPT1" a device) and the ticket issue over plain
// queues, working hours and key locks. Tests that link the ticket windows and
// the simulated bus build on it and add what they drive it with.

#include "link/BoardText.h"
#include "link/Comm.h"
#include "link/Link.h"
#include "platform/LinePrinter.h"
#include "platform/ui/LazyWindow.h"
#include "queue/KeyLocks.h"
#include "queue/Queues.h"
#include "queue/TicketIssue.h"
#include "queue/WorkHours.h"
#include "tickets/LinkBus.h"
#include "tickets/TicketPrinter.h"
#include "tickets/ui/frmTitle.h"

#include "FakePort.h"
#include "SimBus.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <memory>

struct OpenHours : queue::WorkHours {
    bool IsWorkTime() const override { return open; }
    bool open = true;
};

struct TicketRoadRig {
    explicit TicketRoadRig(const QByteArray& titleFile) {
        env.writeFile(QStringLiteral("title.txt"), titleFile);
        sim::FakePort::installFactory(bus, env.clock(), {2}, [this](sim::FakePort* p) { port = p; });
        comm = std::make_unique<bus::Comm>();
        comm->ComPort = 1;
        comm->PortSpeed = 5; // 9600 baud
        [&] { QVERIFY(comm->OpenPort()); }();
        link = std::make_unique<bus::Link>(*comm, board);
        link->InitLink();
        linkBus = std::make_unique<tickets::LinkBus>(*link);
        printer = std::make_unique<tickets::TicketPrinter>(titles, lpt, *linkBus);
        queues.InitDefault();
        issue = std::make_unique<queue::TicketIssue>(queues, *linkBus, *printer, hours, locks);
    }
    ~TicketRoadRig() {
        issue.reset();
        link.reset();
        comm.reset();
        sim::FakePort::removeFactory();
        platform::LazyWindow<tickets::frmTitle>::discard();
    }
    TicketRoadRig(const TicketRoadRig&) = delete;
    TicketRoadRig& operator=(const TicketRoadRig&) = delete;

    TestEnv env;
    sim::SimBus bus;
    sim::FakePort* port = nullptr; // the port the link opened
    std::unique_ptr<bus::Comm> comm;
    bus::BoardText board;
    std::unique_ptr<bus::Link> link;
    std::unique_ptr<tickets::LinkBus> linkBus;
    tickets::FormTitleReader titles;
    platform::DeviceLinePrinter lpt;
    std::unique_ptr<tickets::TicketPrinter> printer;
    queue::Queues queues;
    OpenHours hours;
    queue::KeyLocks locks;
    std::unique_ptr<queue::TicketIssue> issue;
};
