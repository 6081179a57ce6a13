#pragma once
// Mail of a report through the desktop's mail client: xdg-email opens a new message with the
// file attached, to the addresses, with the subject; the person sends it.

#include "platform/vb/Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace report {

// Told of a failure that comes after the call returned.
using MailFailed = std::function<void(const vb::Error&)>;

// The addresses of a recipient list, separated by ";" or "," (blanks next to a separator or at
// the ends dropped, empty entries skipped). Raises ErrMail unless there is one at least and each
// is one address: one "@" with text on both sides, no leading "-" or "mailto:", no blanks or
// control characters.
QStringList CheckAddresses(const QString& list);
// Checks the addresses, then starts xdg-email detached with its arguments apart (no shell), each
// address a recipient: the call returns at once, and the mail client outlives the program. Raises
// ErrMail when xdg-email is missing or cannot start; when it ends with a failure later, `failed`
// gets the error from the event loop. Both errors name the file, for the user to attach it by
// hand.
void SendMail(const QString& file, const QString& subject, const QString& addresses,
              const MailFailed& failed);

} // namespace report
