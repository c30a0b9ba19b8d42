#pragma once

namespace tovik {

// Installs the hub's answers to what the configuration asks of the client: where a
// theme change is announced (the accessor's hub), the customization in force and the
// device report's device id and network. They keep nothing of the hub that installs
// them, so they stay installed for the process. Each hub calls it as it is made.
void installConfigurationSources();

}  // namespace tovik
