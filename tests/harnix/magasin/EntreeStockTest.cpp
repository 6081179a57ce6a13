// A stock receipt recorded on a real zad.MDB: the article's stock and the journal's row written
// together, or neither of them.

#include "harnix/magasin/EntreeStock.h"

#include "tests/harnix/database/DatabaseFixture.h"

#include "platform/ado/Recordset.h"
#include "platform/vb/DateTime.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using database::testing::ErrorOf;
using database::testing::Text;

class EnregistrerEntree : public ::testing::Test
{
protected:
    database::testing::ZadFixture zad;
    ado::Recordset article;

    // The receipt is dated today: the day stays the one the test reads.
    void SetUp() override
    {
        win::Clock::Freeze();
        article = database::testing::OpenRecordset(zad.Connection(), "ArticleEnStock");
        article.Find("[Reference]=1000");
        ASSERT_FALSE(article.Eof());
    }
    void TearDown() override { win::Clock::Reset(); }

    std::string Stocke(const std::string& sql)
    {
        ado::Recordset rs = database::testing::OpenRecordset(zad.Connection(), sql);
        return rs.Eof() ? "absent" : Text(rs.Fields(0L).Value());
    }
};

TEST_F(EnregistrerEntree, TheStockAndTheJournalRowAreWrittenTogether)
{
    EntreeStock::Enregistrer(zad.Connection(), article, 34, 24, "LIVRAISON 12");
    EXPECT_EQ(Stocke("SELECT QteEnStock FROM ArticleEnStock WHERE Reference = 1000"), "34");
    EXPECT_EQ(Stocke("SELECT COUNT(*) FROM MouvementStock"), "1");
    EXPECT_EQ(Stocke("SELECT RefProduit || '/' || Qte || '/' || NomFournisseur || '/' || "
                     "RefFournisseur || '/' || Designation || '/' || Commentaire FROM "
                     "MouvementStock"),
              "1000/24/GANTERIE DE L'EST/G8/GANTS T8/LIVRAISON 12");
    // The journal's date is the article's last movement: today.
    ado::Recordset journal =
        database::testing::OpenRecordset(zad.Connection(), "SELECT DateEntree FROM MouvementStock");
    EXPECT_EQ(vb::CDate(journal["DateEntree"].Value()), vb::Today());
    EXPECT_EQ(vb::CDate(article["DateDernierMouvement"].Value()), vb::Today());
}

// A failure at either end leaves the file as it was and the article's record set without a
// pending change.
TEST_F(EnregistrerEntree, AFailureWritesNeither)
{
    // The comment is longer than its column: the journal's row is refused after the article's.
    EXPECT_NE(ErrorOf([&] {
                  EntreeStock::Enregistrer(zad.Connection(), article, 34, 24,
                                           std::string(300, 'X'));
              }),
              0);
    EXPECT_EQ(Stocke("SELECT QteEnStock FROM ArticleEnStock WHERE Reference = 1000"), "10");
    EXPECT_EQ(Stocke("SELECT COUNT(*) FROM MouvementStock"), "0");
    EXPECT_EQ(article.EditMode(), ado::adEditNone);

    // Another workstation received stock since the article was read.
    ado::Connection autre = database::testing::Open(zad.Path(), database::ZadPassword());
    autre.Execute("UPDATE ArticleEnStock SET QteEnStock = 50 WHERE Reference = 1000");
    EXPECT_EQ(ErrorOf([&] { EntreeStock::Enregistrer(zad.Connection(), article, 34, 24, ""); }),
              ado::ErrRowChanged);
    EXPECT_EQ(Stocke("SELECT QteEnStock FROM ArticleEnStock WHERE Reference = 1000"), "50");
    EXPECT_EQ(Stocke("SELECT COUNT(*) FROM MouvementStock"), "0");
    EXPECT_EQ(article.EditMode(), ado::adEditNone);
}

} // namespace
