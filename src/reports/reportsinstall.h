#pragma once

// Makes the X report and month report panel pbF2 known to the POS screen,
// after installClosing (and what that installs).  The report windows of the back office join through
// installBackOffice.  A second call does nothing.
void installReports();
