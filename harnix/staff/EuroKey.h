#pragma once
// The badge reader on a serial port, driven through the employee register's serial port.

#include <string>

namespace EuroKey {

// Binds the employee register's serial port (loading the register, hidden, when it is not
// loaded) and, when the port is closed or its reader was unplugged, configures it ("9600,N,8,1"
// on port PortBadge: the device that the link comN of the program folder names, else
// /dev/ttyS<N-1>), opens it and drops whatever waits in its input. A port that cannot be
// configured or opened stays closed, without a message.
void OuvrirPortBadge();

// Reads a badge: the badge number as decimal text; "ERREUR" when the reader does not answer;
// "" when the reply holds no badge number. An error of the port passes to the caller: for a port
// that could not be opened, the first send's error says why. Blocks for at most 6 seconds
// without processing events.
std::string LireBadge();

} // namespace EuroKey
