/*
 * Chooses a scanner and scans one page into the clipboard, using the SANE functions Devices and
 * Scan. The chosen device and an optional replacement for the selection dialog are function-local
 * statics, shared by every call in the process and empty at first. TWAIN_SelectImageSource stores
 * a choice. TWAIN_AcquireToClipboard uses that choice, or the first device found when none was
 * made, and scans in colour on a worker thread while the windows keep being drawn. It then puts
 * the image on the clipboard.
 */
#include "platform/scan/Twain.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/KeepDrawn.h"
#include "platform/forms/WaitPointer.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <future>

namespace scan {

namespace {

// Lists each device as vendor, model and name, and keeps the name in the item's user data; the
// stored choice is preselected, otherwise the first row.
std::optional<std::string> ChoisirDansLaListe(const std::vector<Device>& devices, QWidget* owner)
{
    QDialog dialogue(owner);
    dialogue.setWindowTitle("Sélectionner la source");
    auto* disposition = new QVBoxLayout(&dialogue);
    auto* liste = new QListWidget(&dialogue);
    for (const Device& d : devices) {
        auto* ligne = new QListWidgetItem(
            QString::fromStdString(d.vendor + " " + d.model + " (" + d.name + ")"), liste);
        ligne->setData(Qt::UserRole, QString::fromStdString(d.name));
        if (d.name == ChosenSource())
            liste->setCurrentItem(ligne);
    }
    if (liste->currentRow() < 0)
        liste->setCurrentRow(0);
    disposition->addWidget(
        new QLabel(devices.empty() ? "Aucun scanner n'est disponible." : "Sources :", &dialogue));
    disposition->addWidget(liste);
    auto* boutons = new QDialogButtonBox(&dialogue);
    QPushButton* ok = boutons->addButton("OK", QDialogButtonBox::AcceptRole);
    boutons->addButton("Annuler", QDialogButtonBox::RejectRole);
    // With no device, OK stays disabled, so only Annuler can close the dialog.
    ok->setEnabled(!devices.empty());
    QObject::connect(boutons, &QDialogButtonBox::accepted, &dialogue, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &dialogue, &QDialog::reject);
    QObject::connect(liste, &QListWidget::itemDoubleClicked, &dialogue, &QDialog::accept);
    disposition->addWidget(boutons);
    // Cancelling, or accepting with no current item, gives no choice and leaves the stored source
    // unchanged.
    if (dialogue.exec() != QDialog::Accepted || liste->currentItem() == nullptr)
        return std::nullopt;
    return liste->currentItem()->data(Qt::UserRole).toString().toStdString();
}

// Function-local statics are built on first use, so they exist whatever the order of static
// initialisation.
SourceChooser& Choisisseur()
{
    static SourceChooser choisisseur;
    return choisisseur;
}

std::string& Choisie()
{
    static std::string choisie;
    return choisie;
}

} // namespace

void SetSourceChooser(SourceChooser chooser)
{
    Choisisseur() = std::move(chooser);
}

const std::string& ChosenSource()
{
    return Choisie();
}

void SetChosenSource(const std::string& device)
{
    Choisie() = device;
}

bool TWAIN_SelectImageSource(QWidget* owner)
{
    const std::vector<Device> appareils = Devices();
    // An installed chooser replaces the built-in dialog and gets the same device list and owner.
    const std::optional<std::string> choix =
        Choisisseur() ? Choisisseur()(appareils, owner) : ChoisirDansLaListe(appareils, owner);
    if (!choix)
        return false;
    Choisie() = *choix;
    return true;
}

bool TWAIN_AcquireToClipboard(QWidget* owner)
{
    (void)owner;
    // This is a copy: when nothing was chosen, the first device found is used for this scan only
    // and is not stored.
    std::string appareil = Choisie();
    if (appareil.empty()) {
        const std::vector<Device> appareils = Devices();
        if (appareils.empty()) {
            forms::MsgBox("Aucun scanner n'est disponible.", forms::vbExclamation);
            return false;
        }
        appareil = appareils.front().name;
    }
    std::string erreur;
    QImage page;
    {
        // A scan takes seconds: it runs on a thread of its own while the windows stay drawn,
        // with the wait pointer; nothing else runs meanwhile.
        const forms::LongWork attente;
        // The lambda captures appareil and erreur by reference; get() below waits for the thread
        // before either goes out of scope.
        std::future<QImage> scan =
            std::async(std::launch::async, [&] { return Scan(appareil, Mode::Colour, &erreur); });
        // Waits in 20 ms steps, drawing the windows between steps, so get() below returns at once.
        while (scan.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            forms::KeepWindowsDrawn();
        page = scan.get();
    }
    if (page.isNull()) {
        forms::MsgBox(
            QString::fromStdString("Le scanner " + appareil + " n'a pas pu numériser : " + erreur),
            forms::vbExclamation);
        return false;
    }
    QGuiApplication::clipboard()->setImage(page);
    // Success is judged from what the clipboard reports holding after setImage.
    const QMimeData* contenu = QGuiApplication::clipboard()->mimeData();
    return contenu != nullptr && contenu->hasImage();
}

} // namespace scan
