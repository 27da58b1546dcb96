#pragma once

// Makes the POS known to the program: the login and the POS screen in the
// window registry, the order keys, panels and dialogs the POS builds itself,
// and the terminal link's services.  Later libraries add their windows and
// keys on top (main.cpp calls them in order).  A second call does nothing.
void installPos();
