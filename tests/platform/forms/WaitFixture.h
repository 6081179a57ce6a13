#pragma once
// What the tests of the waits share: a window with a grid bound to the articles, and another
// workstation holding the file's write lock.

#include "BoundFixture.h"

#include "platform/ado/Transaction.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"

#include <QVBoxLayout>
#include <QWidget>

#include <future>
#include <thread>

namespace forms::testing {

// A window of the given size with its grid over the articles of the database.
class GridWindow : public QWidget
{
public:
    GridWindow(const BoundDatabase& db, int width, int height)
    {
        resize(width, height);
        auto* layout = new QVBoxLayout(this);
        auto* data1 = new DataControl("data1", this);
        grid = new DataGrid("DBGrid1", this);
        layout->addWidget(data1);
        layout->addWidget(grid);
        grid->AddColumn("Référence", "Reference", 1500);
        grid->AddColumn("Désignation", "Designation", 3000);
        grid->SetDataSource(data1);
        data1->SetRecordset(db.Recordset("Articles"));
    }

    DataGrid* grid;
};

// The other workstation, on a thread: holds the file's write lock, a family written, from when
// `ready` is set until `end` is.
inline std::thread HoldWriteLock(ado::Connection other, std::promise<void>& ready,
                                 std::shared_future<void> end)
{
    return std::thread([other, &ready, end]() mutable {
        ado::RunInTransaction(other, [&] {
            other.Execute("INSERT INTO Familles (NomFamille) VALUES ('LUNETTES')");
            ready.set_value();
            end.wait();
        });
    });
}

} // namespace forms::testing
