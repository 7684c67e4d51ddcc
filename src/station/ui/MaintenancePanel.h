#pragma once

namespace station {

class MaintenanceTools;
class frmMain;

// Connects the main window's maintenance buttons ("ASK CPU", "Emergy",
// "Test &Printer", "New So IN", "Test WZ", "Test", "S&top Sound") to the
// tools; Text5 and Text7 are read as they stand at each click. The tools must
// outlive the window.
void bindMaintenanceTools(frmMain& window, MaintenanceTools& tools);

} // namespace station
