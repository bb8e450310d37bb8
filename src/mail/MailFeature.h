#pragma once

// Installs the mail feature's sender: requests of the data module (mail addresses in record
// windows, the version notice, the report window's send action) are reviewed in the composer and
// sent as the settings row says.
void InstallMailFeature();
