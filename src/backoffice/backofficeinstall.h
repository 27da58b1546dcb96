#pragma once

// Makes the administration area and the back office known to the program,
// after installReports (and what that installs): both windows, the back
// office's way back to the POS and out of the program, and the report pages
// in the back office and the administration area.  A second call does
// nothing.
void installBackOffice();
