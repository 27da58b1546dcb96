#pragma once

// Gives the codes of the settings pages (hardware, function settings, tax
// and payments, receipt texts, company data, special characters, cancellation reasons) their
// factories in the back office's page table.  installSettings does it.
void registerSettingsPages();
