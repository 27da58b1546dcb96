#pragma once

// Makes the daily closing and the cash deposits and withdrawals known to the
// POS screen, after installBilling (and what that installs).  A second call
// does nothing.
void installClosing();
