#pragma once

// A printer, a display or a peer that closes its end while the program still
// writes to it (a pipe whose reader went, a socket or device that hung up)
// must fail that one write, not end the program: the signal the system sends
// for it is ignored, and the write reports EPIPE to its caller.  Called once
// at the start of every program, before anything is written.
void ignoreBrokenPipes();
