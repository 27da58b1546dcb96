#pragma once

// Makes billing known to the program, after installPos: its windows,
// keys and panels on the POS screen, and the hand-off of an order terminal's
// bills to the main till with the main till's answer to them.  A second call
// does nothing.
void installBilling();
