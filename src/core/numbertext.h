#pragma once

#include <QString>

// Plain number text as people read it in the audit log, terminal messages and
// captions (VAT rates, quantities): German decimal comma, no grouping, no
// trailing zeros ("3,5", "2", "-1,125", "7,7"); "0" for what is no number.
// numberWithPoint (convert.h) is the same number for scripts and files.
QString plainNumberText(double value);
