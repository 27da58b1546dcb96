#pragma once

class frmMain;

// The "Saldo" key of the POS screen: the order-terminal guard, the send of
// the order on screen (saldo.h), a message naming every printer that failed,
// then the screen leaves the order for the start screen or the login.
void cmdSaldo_Click(frmMain& screen);

// Hooks cmdSaldo_Click to the key (installPos does it).
void registerSaldoAction();
