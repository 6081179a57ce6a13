// What the benchmarks on a large company's database share: the application and settings
// start-up, the program's connection, the bare floor of a statement and a window opened once.
// HARNIX_LARGE_DB names the program folder holding zad.MDB (harnix-dbtool create <folder>
// --large); some actions write (the work tables, the thresholds): point it at a copy.

#pragma once

#include "platform/ado/Connection.h"
#include "platform/forms/DialogService.h"
#include "platform/forms/Registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace grande {

// The application and the settings start-up reads, once for the run; false (and the benchmark
// skipped) when HARNIX_LARGE_DB names no folder holding zad.MDB.
bool Preparer(benchmark::State& state);

// The program's picture folder holding one picture per picture name of the articles, as a
// large company's would; made once (the pictures already there are kept).
void RemplirImages();

// The resident memory of the process now, and its high-water mark since the start or the last
// RemettrePic, in megabytes.
double ResidentMo();
double PicMo();
// Brings the high-water mark down to the resident memory now, so that what follows measures its
// own peak.
void RemettrePic();

// A connection of the run to the large database.
ado::Connection& Connexion();

// Steps the statement bare after the project's translator, reading every column of every row,
// as the floor of an action; returns the rows read.
long Nue(const std::string& sql);

// Whether an iteration did the work it must (the rows, pages or cells it handled, against the
// count the database gives): otherwise the benchmark fails, saying both, and the caller leaves
// its loop. Every iteration of every repetition is checked, so that a figure never stands for
// less work than its floor's.
inline bool MemeTravail(benchmark::State& state, long fait, long attendu, const char* quoi)
{
    if (fait == attendu)
        return true;
    state.SkipWithError(
        (std::string(quoi) + ": " + std::to_string(fait) + " instead of " + std::to_string(attendu))
            .c_str());
    return false;
}

// The window opened and activated as the menu opens it, when it is not loaded (a benchmark of
// its opening unloads it).
template <class Fenetre> Fenetre& Ouverte()
{
    if (forms::IsLoaded<Fenetre>())
        return forms::form<Fenetre>();
    Fenetre& ouverte = forms::form<Fenetre>();
    ouverte.Show();
    ouverte.Form_Activate();
    return ouverte;
}

// Answers every message box with one answer and counts them, so that an action can check it
// showed only the boxes it should.
class BoitesComptees : public forms::DialogService
{
public:
    explicit BoitesComptees(int reponse) : reponse_(reponse) {}
    int MessageBox(const forms::MessageBoxRequest&) override { return ++nombre, reponse_; }
    std::optional<QString> InputBox(const forms::InputBoxRequest&) override { return {}; }
    QString ChooseFile(const forms::FileRequest&) override { return {}; }
    int nombre = 0;

private:
    int reponse_;
};

// Closes the window and lets Qt delete it, so that the next opening builds it again; no event is
// left waiting, as none is once the event loop has run. Windows left to pile up would keep their
// timers, which every later benchmark of the run would pay for.
template <class Fenetre> void Fermer()
{
    forms::form<Fenetre>().Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace grande
