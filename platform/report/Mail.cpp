/*
 * Checks recipient lists and hands a report file to xdg-email, which opens a new message for the
 * person to send. SendMail checks the addresses, builds the argument list, finds and starts
 * xdg-email, and then WatchEnd watches the running client from the application's event loop.
 * Failures found before the client starts are thrown as ErrMail errors; a failing exit code found
 * later reaches the caller's callback instead. Both kinds of error name the file so that it can be
 * attached by hand.
 */
#include "platform/report/Mail.h"

#include "platform/report/Errors.h"
#include "platform/win/Process.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <memory>

namespace report {

namespace {

vb::Error MailError(const QString& description)
{
    return vb::Error(ErrMail, description.toStdString(), ErrorSource);
}

// The failure, and where the report is so that the user can attach it by hand.
vb::Error NotSent(const QString& failure, const QString& file)
{
    return MailError(failure + " Le rapport est enregistré sous : " + file);
}

// What an exit code of xdg-email means.
QString Reason(int code)
{
    switch (code) {
    case 1:
        return "erreur dans la ligne de commande";
    case 2:
        return "le fichier joint est introuvable";
    case 3:
        return "aucun logiciel de messagerie n'est disponible";
    case 4:
        return "le logiciel de messagerie a échoué";
    case 5:
        return "le fichier joint ne peut pas être lu";
    default:
        return code > 128 ? "le logiciel de messagerie a été interrompu" : "erreur inconnue";
    }
}

// Tells `failed`, from the event loop, when the watched mail client ends with a failure.
void WatchEnd(win::ProcessWatch watch, const QString& file, const MailFailed& failed)
{
    // With no callback, no application object or no descriptor, the client runs unwatched and a
    // later failure goes unreported.
    if (!failed || !QCoreApplication::instance() || watch.Descriptor() < 0)
        return;
    // Shared so that the lambda's copies keep the watch alive as long as the notifier's connection
    // lasts; the notifier hangs on the application so it outlives this call.
    auto client = std::make_shared<win::ProcessWatch>(std::move(watch));
    auto* notifier = new QSocketNotifier(client->Descriptor(), QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, client, file, failed] {
                         // Disabled first so that a descriptor that stays readable cannot fire
                         // again before deleteLater runs.
                         notifier->setEnabled(false);
                         notifier->deleteLater();
                         // Without an exit code nothing is reported; only a positive code counts
                         // as a failure.
                         const int code = client->Wait({}).value_or(0);
                         if (code > 0)
                             failed(NotSent(QString("Le message n'a pas pu être préparé (%1, "
                                                    "code %2).")
                                                .arg(Reason(code))
                                                .arg(code),
                                            file));
                     });
}

} // namespace

QStringList CheckAddresses(const QString& list)
{
    QStringList addresses;
    for (const QString& entry : list.split(QRegularExpression("[;,]"))) {
        qsizetype first = 0, end = entry.size();
        while (first < end && entry[first] == ' ')
            ++first;
        while (end > first && entry[end - 1] == ' ')
            --end;
        if (first < end)
            addresses << entry.mid(first, end - first);
    }
    for (const QString& address : addresses) {
        const bool blanks = std::any_of(address.begin(), address.end(), [](QChar c) {
            return c.isSpace() || c.category() == QChar::Other_Control;
        });
        const qsizetype at = address.indexOf('@');
        // For example, "@b" has the "@" at 0, "a@" has it last and "a@b@c" has two, so each is
        // rejected.
        if (address.startsWith('-') || address.startsWith("mailto:", Qt::CaseInsensitive) ||
            blanks || address.count('@') != 1 || at == 0 || at == address.size() - 1)
            throw MailError("Adresse E-mail non valide : " + address);
    }
    // Reached when every entry is empty, as in " ; ,"; the message then quotes the whole list.
    if (addresses.isEmpty())
        throw MailError("Adresse E-mail non valide : " + list);
    return addresses;
}

void SendMail(const QString& file, const QString& subject, const QString& addresses,
              const MailFailed& failed)
{
    // The options come before the addresses, each as its own argument.
    std::vector<std::string> args = {"--subject", subject.toStdString(), "--attach",
                                     file.toStdString()};
    for (const QString& address : CheckAddresses(addresses))
        args.push_back(address.toStdString());
    const QString program = QStandardPaths::findExecutable("xdg-email");
    if (program.isEmpty())
        throw NotSent("Aucun logiciel de messagerie n'est installé (xdg-email introuvable).", file);
    auto client = win::StartWatchedProcess(program.toStdString(), args, "");
    if (!client)
        throw NotSent("Le logiciel de messagerie ne démarre pas.", file);
    WatchEnd(std::move(*client), file, failed);
}

} // namespace report
