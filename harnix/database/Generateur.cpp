// A large company's database: the demonstration's company, families, sizes, suppliers, sites
// and services followed by generated ones, then generated articles, receipts, profiles with their
// quota lines, employees, machines with their slots and lines, and years of movements: counter
// issues that mostly take the articles of the employees' profiles, and allocations. Rows go through
// statements prepared once, in the transaction the caller holds, so that millions of lines take
// seconds.

#include "harnix/database/Generateur.h"

#include "harnix/database/Data.h"
#include "platform/ado/Session.h"
#include "platform/vb/DateTime.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace database::data {

namespace {

using ado::detail::Statement;

// The same numbers for the same seed on every machine (the standard distributions are not).
class Hasard
{
public:
    explicit Hasard(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1.
    long Below(long n) { return long(Next() % uint64_t(n)); }

private:
    uint64_t state_;
};

// A statement whose values are bound in order, then written and made ready for the next row.
class Insertion
{
public:
    Insertion(sqlite3* db, const std::string& sql) : statement_(db, sql) {}
    Insertion& operator<<(long value)
    {
        sqlite3_bind_int64(statement_.get(), ++index_, value);
        return *this;
    }
    Insertion& operator<<(double value)
    {
        sqlite3_bind_double(statement_.get(), ++index_, value);
        return *this;
    }
    Insertion& operator<<(std::string_view text)
    {
        ado::detail::BindText(statement_.get(), ++index_, text);
        return *this;
    }
    Insertion& operator<<(std::nullopt_t)
    {
        sqlite3_bind_null(statement_.get(), ++index_);
        return *this;
    }
    template <class T> Insertion& operator<<(const std::optional<T>& value)
    {
        return value ? *this << *value : *this << std::nullopt;
    }
    void Write()
    {
        statement_.Step();
        statement_.Reset();
        index_ = 0;
    }

private:
    Statement statement_;
    int index_ = 0;
};

using Jour = std::chrono::sys_days;

// The day written YYYY-MM-DD, when it is one of the calendar's from year 1900 to 9999.
std::optional<Jour> LireJourStrict(std::string_view text)
{
    auto nombre = [&](size_t debut, size_t chiffres) -> std::optional<int> {
        int valeur = 0;
        for (size_t i = debut; i < debut + chiffres; ++i) {
            if (!std::isdigit(uint8_t(text[i])))
                return std::nullopt;
            valeur = valeur * 10 + (text[i] - '0');
        }
        return valeur;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = nombre(0, 4), m = nombre(5, 2), d = nombre(8, 2);
    if (!y || !m || !d || *y < 1900)
        return std::nullopt;
    const std::chrono::year_month_day jour{std::chrono::year(*y), std::chrono::month(unsigned(*m)),
                                           std::chrono::day(unsigned(*d))};
    if (!jour.ok())
        return std::nullopt;
    return Jour(jour);
}

Jour LireJour(const std::string& text)
{
    if (text.empty()) {
        const vb::Date today = vb::Today();
        return Jour(std::chrono::year(vb::Year(today)) / vb::Month(today) / vb::Day(today));
    }
    return LireJourStrict(text).value();
}

std::string Horodatage(Jour jour, long minutes)
{
    const std::chrono::year_month_day ymd(jour);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:00", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), minutes / 60, minutes % 60);
    return text;
}

// The movements cover six years up to the last day, in opening hours of ten hours a day.
constexpr long JoursHistorique = 6 * 365;
constexpr long MinutesHistorique = JoursHistorique * 600;

// Common surnames, which several employees share as in any company.
constexpr std::array Noms{
    "MARTIN",    "BERNARD",  "DUBOIS",    "THOMAS",   "ROBERT",   "RICHARD",  "PETIT",   "DURAND",
    "LEROY",     "MOREAU",   "SIMON",     "LAURENT",  "LEFEBVRE", "MICHEL",   "GARCIA",  "DAVID",
    "BERTRAND",  "ROUX",     "VINCENT",   "FOURNIER", "MOREL",    "GIRARD",   "ANDRE",   "LEFEVRE",
    "MERCIER",   "DUPONT",   "LAMBERT",   "BONNET",   "FRANCOIS", "MARTINEZ", "LEGRAND", "GARNIER",
    "FAURE",     "ROUSSEAU", "BLANC",     "GUERIN",   "MULLER",   "HENRY",    "ROUSSEL", "NICOLAS",
    "PERRIN",    "MORIN",    "MATHIEU",   "CLEMENT",  "GAUTHIER", "DUMONT",   "LOPEZ",   "FONTAINE",
    "CHEVALIER", "ROBIN",    "VINCENDON", "MASSON",   "SANCHEZ",  "GERARD",   "NGUYEN",  "BOYER",
    "DENIS",     "LEMAIRE",  "DUVAL",     "JOLY",     "GAUTIER",  "ROGER",    "ROCHE",   "ROY",
};

// The syllables of the other surnames: each of their combinations is a name of its own.
constexpr std::array Debuts{"BER", "CHA", "DU",  "FON", "GAR", "LA",  "MAR", "MO",  "PE",  "RI",
                            "SAU", "TES", "VAL", "BOU", "CLE", "DE",  "GIL", "JOU", "LE",  "MEU",
                            "NO",  "PI",  "RO",  "TRI", "VI",  "BLA", "COU", "FAU", "GRA", "HU"};
constexpr std::array Milieux{"", "LA", "RO", "VI", "NE", "TA", "MI", "SE", "DO", "BU", "GE", "CHE"};
constexpr std::array Fins{"NET",  "LIN",  "CHON", "DIER", "RAND", "VEL",  "TIER", "GEON",
                          "MONT", "BERT", "LARD", "RIAU", "ZAC",  "QUET", "VOT",  "NARD",
                          "CARD", "DON",  "RIER", "SSON", "GNAC", "LOUX", "TEAU", "MIER"};
constexpr long SurnomsComposes = long(Debuts.size() * Milieux.size() * Fins.size());

std::string NomCompose(long numero)
{
    return std::string(Debuts[size_t(numero % long(Debuts.size()))]) +
           Milieux[size_t(numero / long(Debuts.size()) % long(Milieux.size()))] +
           Fins[size_t(numero / long(Debuts.size() * Milieux.size()) % long(Fins.size()))];
}

constexpr std::array Prenoms{
    "Jean",     "Sophie",   "Pierre",     "Marie",    "Nicolas", "Julie",   "Philippe", "Isabelle",
    "Laurent",  "Nathalie", "Christophe", "Sandrine", "Olivier", "Céline",  "Stéphane", "Anne",
    "François", "Hélène",   "Michel",     "Claire",   "Éric",    "Valérie", "Thierry",  "Karine",
};

// The generated families after the demonstration's seven, each with a kind of sizes.
constexpr std::array NomsFamilles{
    "HARNAIS ANTICHUTE",
    "GILETS HAUTE VISIBILITE",
    "COMBINAISONS JETABLES",
    "TABLIERS",
    "MANCHETTES",
    "GENOUILLERES",
    "CAGOULES",
    "VISIERES",
    "ECRANS DE SOUDAGE",
    "BOTTES",
    "SURCHAUSSURES",
    "BONNETS",
    "VESTES DE PLUIE",
    "PANTALONS",
    "PARKAS",
    "BLOUSES",
    "TROUSSES DE SECOURS",
    "LAVE-OEIL",
    "CREMES DE PROTECTION",
    "CEINTURES LOMBAIRES",
    "LONGES",
    "DETECTEURS DE GAZ",
    "CASQUETTES ANTIHEURT",
};
const std::array<std::vector<const char*>, 3> SortesTailles{
    std::vector<const char*>{"S", "M", "L", "XL", "XXL"},
    std::vector<const char*>{"T.U."},
    std::vector<const char*>{"1", "2", "3", "4"},
};

constexpr std::array Villes{
    std::pair{"PARIS", "75001"},      std::pair{"MARSEILLE", "13001"},
    std::pair{"TOULOUSE", "31000"},   std::pair{"NICE", "06000"},
    std::pair{"STRASBOURG", "67000"}, std::pair{"MONTPELLIER", "34000"},
    std::pair{"BORDEAUX", "33000"},   std::pair{"LILLE", "59000"},
    std::pair{"RENNES", "35000"},     std::pair{"REIMS", "51100"},
    std::pair{"LE HAVRE", "76600"},   std::pair{"SAINT-ETIENNE", "42000"},
    std::pair{"TOULON", "83000"},     std::pair{"GRENOBLE", "38000"},
    std::pair{"DIJON", "21000"},      std::pair{"ANGERS", "49000"},
    std::pair{"NIMES", "30000"},      std::pair{"CLERMONT-FERRAND", "63000"},
    std::pair{"LE MANS", "72000"},    std::pair{"BREST", "29200"},
    std::pair{"TOURS", "37000"},      std::pair{"AMIENS", "80000"},
    std::pair{"LIMOGES", "87000"},    std::pair{"ANNECY", "74000"},
    std::pair{"PERPIGNAN", "66000"},  std::pair{"METZ", "57000"},
    std::pair{"BESANCON", "25000"},   std::pair{"ORLEANS", "45000"},
    std::pair{"ROUEN", "76000"},      std::pair{"CAEN", "14000"},
};

constexpr std::array Activites{"PROTECTION",  "SECURITE", "EQUIPEMENTS",  "DISTRIBUTION",
                               "FOURNITURES", "TEXTILES", "EPI SERVICES", "INDUSTRIE",
                               "PREVENTION",  "HYGIENE"};

constexpr std::array Departements{
    "ATELIER", "MAINTENANCE", "LOGISTIQUE", "QUALITE",  "EXPEDITION",
    "MONTAGE", "PEINTURE",    "SOUDURE",    "MAGASIN",  "LABORATOIRE",
    "USINAGE", "EMBALLAGE",   "RECEPTION",  "SECURITE", "ENTRETIEN",
};

// A name of the given round through a list of names: from the second round on the round's number
// follows, so that the names stay distinct.
std::string Numerote(std::string nom, long tour)
{
    return tour == 0 ? nom : nom + " " + std::to_string(tour + 1);
}

// The n-th name through the list, round after round.
template <class Liste> std::string Nomme(const Liste& noms, long n)
{
    return Numerote(noms[size_t(n % long(noms.size()))], n / long(noms.size()));
}

long Compter(sqlite3* db, const char* table)
{
    Statement compte(db, std::string("SELECT COUNT(*) FROM ") + table);
    compte.Step();
    return long(sqlite3_column_int64(compte.get(), 0));
}

// After the demonstration's rows, the generated families with their sizes, suppliers, sites and
// services up to the counts asked; each site takes its services in turn.
void CompleterReferentiel(sqlite3* db, const Volumes& v)
{
    Insertion famille(db, "INSERT INTO Familles (NoFamille, NomFamille, Fonction, Libele) VALUES "
                          "(?,?,?,?)");
    Insertion taille(db, "INSERT INTO Tailles (Taille, Ordre, NoFamille) VALUES (?,?,?)");
    const long premiereFamille = Compter(db, "Familles") + 1;
    for (long f = premiereFamille; f <= v.families; ++f) {
        const std::string nom = Nomme(NomsFamilles, f - premiereFamille);
        famille << f << nom << "Protection" << nom;
        famille.Write();
        const auto& tailles = SortesTailles[size_t(f % long(SortesTailles.size()))];
        for (size_t t = 0; t < tailles.size(); ++t) {
            taille << std::string_view(tailles[t]) << long(t + 1) << f;
            taille.Write();
        }
    }
    Insertion fournisseur(db, "INSERT INTO Fournisseur (Nauto, [No], CodeFournisseur, Societe, "
                              "Adresse, CodePostal, Ville) VALUES (?,?,?,?,?,?,?)");
    char code[32];
    for (long f = Compter(db, "Fournisseur") + 1; f <= v.suppliers; ++f) {
        const auto& [ville, postal] =
            Villes[size_t(f / long(Activites.size()) % long(Villes.size()))];
        std::snprintf(code, sizeof code, "F%03ld", f);
        const std::string societe =
            Numerote(std::string(Activites[size_t(f % long(Activites.size()))]) + " " + ville,
                     f / long(Activites.size() * Villes.size()));
        fournisseur << f << f << std::string_view(code) << societe
                    << "Zone d'activites " + std::to_string(f) << std::string_view(postal)
                    << std::string_view(ville);
        fournisseur.Write();
    }
    Insertion site(db, "INSERT INTO Sites (NomSite, Adresse, Info) VALUES (?,?,?)");
    const long premierSite = Compter(db, "Sites") + 1;
    for (long s = premierSite; s <= v.sites; ++s) {
        const long n = s - premierSite;
        const auto& [ville, postal] = Villes[size_t(n % long(Villes.size()))];
        site << Numerote("USINE DE " + std::string(ville), n / long(Villes.size()))
             << "Zone industrielle " + std::string(postal) + " " + ville << "Production";
        site.Write();
    }
    // A site's services have names of their own: each takes the first of the list's names, round
    // after round, that the site does not have yet.
    struct NomsDuSite
    {
        std::set<std::string> pris;
        long suivant = 0;
    };
    std::map<long, NomsDuSite> parSite;
    Statement services(db, "SELECT Site, NomService FROM Services");
    while (services.Step() == SQLITE_ROW)
        parSite[sqlite3_column_int64(services.get(), 0)].pris.insert(
            reinterpret_cast<const char*>(sqlite3_column_text(services.get(), 1)));
    Insertion service(db, "INSERT INTO Services (NomService, Info, Site) VALUES (?,?,?)");
    for (long s = Compter(db, "Services") + 1; s <= v.services; ++s) {
        const long noSite = 1 + (s - 1) % v.sites;
        NomsDuSite& site = parSite[noSite];
        std::string nom = Nomme(Departements, site.suivant++);
        while (site.pris.count(nom))
            nom = Nomme(Departements, site.suivant++);
        service << nom << "Service " + std::to_string(s) << noSite;
        service.Write();
        site.pris.insert(nom);
    }
}

struct Famille
{
    std::string nom;
    std::vector<std::pair<long, std::string>> tailles; // NoTaille, Taille
};

struct Fournisseur
{
    long numero;
    std::string code, societe;
};

struct Article
{
    long reference;
    std::optional<long> code;
    std::string designation;
    long famille;
    long taille; // NoTaille
    std::string nomTaille;
    const Fournisseur* fournisseur;
    std::string refFournisseur;
    double prixUnit;
    long parPaquet;
    std::optional<std::string> derniereEntree;
};

struct Service
{
    long numero, site;
    std::string nom, nomSite;
};

struct Salarie
{
    std::string badge, nom, prenom;
    const Service* service; // none for a newly hired employee
    std::optional<long> profil;
};

// A quota line of a profile on an article of the catalogue, with the quantity an allocation of
// three months hands out.
struct LigneProfil
{
    const Article* article;
    long quantite;
    long annuelle; // what an allocation of a year hands out, rounded up
};
using Profils = std::vector<std::vector<LigneProfil>>; // by profile number

struct Referentiel
{
    std::map<long, Famille> familles;
    std::vector<Fournisseur> fournisseurs;
    std::vector<Service> services;
};

Referentiel LireReferentiel(sqlite3* db)
{
    Referentiel r;
    Statement familles(db, "SELECT NoFamille, NomFamille FROM Familles ORDER BY NoFamille");
    while (familles.Step() == SQLITE_ROW) {
        r.familles[sqlite3_column_int64(familles.get(), 0)].nom =
            reinterpret_cast<const char*>(sqlite3_column_text(familles.get(), 1));
    }
    Statement tailles(db, "SELECT NoFamille, NoTaille, Taille FROM Tailles ORDER BY NoFamille, "
                          "Ordre");
    while (tailles.Step() == SQLITE_ROW) {
        r.familles[sqlite3_column_int64(tailles.get(), 0)].tailles.emplace_back(
            sqlite3_column_int64(tailles.get(), 1),
            reinterpret_cast<const char*>(sqlite3_column_text(tailles.get(), 2)));
    }
    Statement fournisseurs(db, "SELECT Nauto, CodeFournisseur, Societe FROM Fournisseur "
                               "ORDER BY Nauto");
    while (fournisseurs.Step() == SQLITE_ROW) {
        r.fournisseurs.push_back(
            {sqlite3_column_int64(fournisseurs.get(), 0),
             reinterpret_cast<const char*>(sqlite3_column_text(fournisseurs.get(), 1)),
             reinterpret_cast<const char*>(sqlite3_column_text(fournisseurs.get(), 2))});
    }
    Statement services(db, "SELECT NoService, Services.Site, NomService, NomSite FROM Services "
                           "JOIN Sites ON Services.Site = Sites.NoSite ORDER BY NoService");
    while (services.Step() == SQLITE_ROW) {
        r.services.push_back(
            {sqlite3_column_int64(services.get(), 0), sqlite3_column_int64(services.get(), 1),
             reinterpret_cast<const char*>(sqlite3_column_text(services.get(), 2)),
             reinterpret_cast<const char*>(sqlite3_column_text(services.get(), 3))});
    }
    return r;
}

// Articles come in models of four sizes that share a picture; the first ones hold the machine
// article codes.
std::vector<Article> FaireArticles(const Referentiel& r, const Volumes& v, Hasard& hasard)
{
    constexpr std::array paquets{1L, 6L, 10L, 12L, 20L};
    const long codes = std::min(v.articles, 4000L);
    std::vector<Article> articles;
    articles.reserve(size_t(v.articles));
    for (long i = 0; i < v.articles; ++i) {
        const long modele = i / 4;
        const long famille = 1 + modele % long(r.familles.size());
        const Famille& f = r.familles.at(famille);
        const auto& [noTaille, taille] = f.tailles[size_t(i % 4) % f.tailles.size()];
        const Fournisseur& fournisseur = r.fournisseurs[size_t(modele) % r.fournisseurs.size()];
        articles.push_back({.reference = 1000 + i,
                            .code = i < codes ? std::optional<long>(i + 1) : std::nullopt,
                            .designation = f.nom + " MODELE " + std::to_string(modele) +
                                           (std::isdigit(uint8_t(taille[0])) ? " T" : " ") + taille,
                            .famille = famille,
                            .taille = noTaille,
                            .nomTaille = taille,
                            .fournisseur = &fournisseur,
                            .refFournisseur = fournisseur.code + "-" + std::to_string(i),
                            .prixUnit = double(50 + hasard.Below(9950)) / 100.0,
                            .parPaquet = paquets[size_t(hasard.Below(long(paquets.size())))],
                            .derniereEntree = std::nullopt});
    }
    return articles;
}

void EcrireEntrees(sqlite3* db, std::vector<Article>& articles, const Volumes& v, Jour premier,
                   Hasard& hasard)
{
    Insertion entree(db, "INSERT INTO MouvementStock (DateEntree, RefProduit, Designation, Qte, "
                         "Commentaire, NomFournisseur, RefFournisseur) VALUES (?,?,?,?,?,?,?)");
    for (long i = 0; i < v.receipts; ++i) {
        Article& a = articles[size_t(hasard.Below(long(articles.size())))];
        const std::string date =
            Horodatage(premier + std::chrono::days(i * JoursHistorique / v.receipts), 8 * 60);
        const long paquets = hasard.Below(20) == 0 ? -1 : 1 + hasard.Below(10);
        entree << date << a.reference << a.designation << paquets * a.parPaquet
               << (paquets < 0 ? "Retour fournisseur" : "Commande " + std::to_string(i))
               << a.fournisseur->societe << a.refFournisseur;
        entree.Write();
        a.derniereEntree = date;
    }
}

// The quota articles get the stock that a year's allocation of every employee of their profiles
// draws on, above what the articles held: the whole company's allocation, or any site's, can be
// committed.
void DonnerStockDotations(sqlite3* db, const Profils& profils, const std::vector<Salarie>& salaries)
{
    std::vector<long> employes(profils.size());
    for (const Salarie& s : salaries)
        if (s.profil)
            ++employes[size_t(*s.profil)];
    std::map<long, long> besoins; // by reference
    for (size_t p = 0; p < profils.size(); ++p)
        for (const LigneProfil& l : profils[p])
            besoins[l.article->reference] += employes[p] * l.annuelle;
    Insertion stock(db,
                    "UPDATE ArticleEnStock SET QteEnStock = QteEnStock + ? WHERE Reference = ?");
    for (const auto& [reference, besoin] : besoins) {
        stock << besoin << reference;
        stock.Write();
    }
}

void EcrireArticles(sqlite3* db, const std::vector<Article>& articles, Jour premier, Hasard& hasard)
{
    Insertion article(
        db, "INSERT INTO ArticleEnStock (Reference, CodeArticle, CodeBar, Designation, Famille, "
            "Taille, NoFournisseur, RefFournisseur, PrixAchatUnit, PrixAchatGlobal, Prix, "
            "QteParPaket, QteEnStock, StockAlert, DelaiLivraison, DateCreation, "
            "DateDernierMouvement, Image, Norme) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const std::string creation = Horodatage(premier, 0);
    char codeBar[32];
    for (const Article& a : articles) {
        std::snprintf(codeBar, sizeof codeBar, "376%010ld", a.reference);
        article << a.reference << a.code << std::string_view(codeBar) << a.designation << a.famille
                << a.taille << a.fournisseur->numero << a.refFournisseur << a.prixUnit
                << a.prixUnit * double(a.parPaquet) << a.prixUnit * 2 << a.parPaquet
                << hasard.Below(1000) << hasard.Below(100) << 7 + hasard.Below(24) << creation
                << a.derniereEntree.value_or(creation)
                << std::to_string(1000 + (a.reference - 1000) / 4 * 4)
                << (a.famille == 2 ? std::optional<std::string>()
                                   : "EN " + std::to_string(a.famille * 100 + 88));
        article.Write();
    }
    // The pool of codes: those the articles hold, then a thousand free ones.
    Insertion code(db, "INSERT INTO CodeArticle (CodeArticle, Reference) VALUES (?,?)");
    long last = 0;
    for (const Article& a : articles) {
        if (a.code) {
            code << *a.code << a.reference;
            code.Write();
            last = *a.code;
        }
    }
    for (long c = last + 1; c <= last + 1000; ++c) {
        code << c << std::nullopt;
        code.Write();
    }
}

std::string NomProfil(long numero)
{
    char nom[32];
    std::snprintf(nom, sizeof nom, "PROFIL %02ld", numero);
    return nom;
}

// The profile as movement lines copy it: its number at the counter, its name in an allocation.
std::optional<std::string> Profil(const std::optional<long>& numero, bool dotation)
{
    if (!numero)
        return std::nullopt;
    return dotation ? NomProfil(*numero) : std::to_string(*numero);
}

// Each profile has its share of the quota lines, on articles of its own; one line in two
// hundred and fifty names an article that is no longer in the catalogue. Returns each profile's
// lines on articles of the catalogue.
Profils EcrireProfils(sqlite3* db, const std::vector<Article>& articles, const Volumes& v,
                      Hasard& hasard)
{
    constexpr std::array periodes{30L, 90L, 180L, 365L};
    Insertion profil(db, "INSERT INTO ProfileQuota (Profile) VALUES (?)");
    Insertion quota(db, "INSERT INTO Quota (NoQota, RefArticle, QtePermise, Periodicite) "
                        "VALUES (?,?,?,?)");
    Profils profils(size_t(v.profiles) + 1);
    // A step prime to the number of articles walks a profile's lines over distinct articles,
    // whatever that number.
    const long n = long(articles.size());
    long pas = 499;
    while (std::gcd(pas, n) != 1)
        ++pas;
    long ligne = 0;
    for (long p = 1; p <= v.profiles; ++p) {
        profil << NomProfil(p);
        profil.Write();
        const long lignes = v.quotaLines / v.profiles + (p <= v.quotaLines % v.profiles ? 1 : 0);
        for (long k = 0; k < lignes; ++k, ++ligne) {
            const Article& article = articles[size_t((p * 97 + k * pas) % n)];
            const bool supprime = ligne % 250 == 249;
            const long permise = 1 + hasard.Below(24);
            const long periode = periodes[size_t(hasard.Below(long(periodes.size())))];
            quota << p << (supprime ? 1000 + long(articles.size()) + ligne : article.reference)
                  << permise << periode;
            quota.Write();
            if (!supprime)
                profils[size_t(p)].push_back({&article, std::max(1L, permise * 90 / periode),
                                              (permise * 365 + periode - 1) / periode});
        }
    }
    return profils;
}

// Most employees have a surname of their own, taken in turn through the combinations of
// syllables from a place the seed gives; one in ten has one of the common surnames.
std::vector<Salarie> EcrireSalaries(sqlite3* db, const Referentiel& r, const Volumes& v,
                                    Hasard& hasard)
{
    Insertion salarie(db, "INSERT INTO Utilisateurs (NoBadge, Nom, Prenom, MatriculeSalarie, "
                          "TailleChaussure, TailleMain, Site, Service, Quota, MachineAutorise) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?)");
    // Shoes are family 3 and gloves family 1, as the settings expect by default.
    const auto& chaussures = r.familles.at(3).tailles;
    const auto& gants = r.familles.at(1).tailles;
    std::vector<Salarie> salaries;
    salaries.reserve(size_t(v.employees));
    char matricule[32];
    // A step prime to the number of combinations visits each of them once per round.
    constexpr long Pas = 7919;
    static_assert(SurnomsComposes % Pas != 0);
    long compose = hasard.Below(SurnomsComposes);
    for (long j = 0; j < v.employees; ++j) {
        const bool nouveau = hasard.Below(50) == 0;
        const bool courant = hasard.Below(10) == 0;
        std::string nom = courant ? Noms[size_t(hasard.Below(long(Noms.size())))]
                                  : NomCompose(compose = (compose + Pas) % SurnomsComposes);
        Salarie s{.badge = std::to_string(10000 + j),
                  .nom = std::move(nom),
                  .prenom = Prenoms[size_t(hasard.Below(long(Prenoms.size())))],
                  .service = nouveau ? nullptr
                                     : &r.services[size_t(hasard.Below(long(r.services.size())))],
                  .profil =
                      nouveau ? std::nullopt : std::optional<long>(1 + hasard.Below(v.profiles))};
        std::snprintf(matricule, sizeof matricule, "M%05ld", j);
        salarie << s.badge << s.nom << s.prenom << std::string_view(matricule);
        if (nouveau) {
            salarie << std::nullopt << std::nullopt << std::nullopt << std::nullopt << std::nullopt
                    << std::nullopt;
        } else {
            const long premiere = 1 + hasard.Below(v.machines);
            salarie << chaussures[size_t(hasard.Below(long(chaussures.size())))].first
                    << gants[size_t(hasard.Below(long(gants.size())))].first << s.service->site
                    << s.service->numero << *s.profil
                    << std::to_string(premiere) + "," +
                           std::to_string(1 + (premiere + 7) % v.machines);
        }
        salarie.Write();
        salaries.push_back(std::move(s));
    }
    return salaries;
}

// Odd machines are loaded by shelf (4 shelves of 9 slots), even ones by column (18 columns of 5
// slots, a line every second column): 4 and 9 lines.
void EcrireMachines(sqlite3* db, const std::vector<Article>& articles, const Referentiel& r,
                    const Volumes& v, Hasard& hasard)
{
    Insertion machine(db, "INSERT INTO Machines (NoMachine, Type, NbEmplacement, NbPorte, "
                          "Location, Service, Chargement) VALUES (?,?,?,?,?,?,?)");
    Insertion emplacement(db, "INSERT INTO EmplacementsMachine1 (NoEmpl, Etage, Colonne, "
                              "NoMachine, Reference) VALUES (?,?,?,?,?)");
    Insertion ligne(db, "INSERT INTO ConfigMachines (NoMachine, Etage, ReferenceArticle, "
                        "Designation, CodeArticle) VALUES (?,?,?,?,?)");
    const long codes = std::min(long(articles.size()), 4000L);
    for (long m = 1; m <= v.machines; ++m) {
        const bool parEtage = m % 2 == 1;
        const long emplacements = parEtage ? 36 : 90;
        const long portes = parEtage ? 4 : 5;
        const long lignes = parEtage ? 4 : 9;
        const Service& service = r.services[size_t(m) % r.services.size()];
        machine << m << (parEtage ? 1L : 2L) << emplacements << portes
                << "Machine " + std::to_string(m) + " " + service.nomSite << service.nom
                << (parEtage ? std::optional<std::string>("ETAGE") : std::nullopt);
        machine.Write();
        std::vector<const Article*> contenu(size_t(lignes) + 1, nullptr);
        std::vector<long> remplies(size_t(lignes) + 1, 0);
        for (long l = 1; l <= lignes; ++l) {
            if (hasard.Below(10) != 0) {
                contenu[size_t(l)] = &articles[size_t((m * 31 + l * 7) % codes)];
                remplies[size_t(l)] = 1 + hasard.Below(portes);
            }
            const Article* a = contenu[size_t(l)];
            ligne << m << l;
            if (a) {
                ligne << a->reference << a->designation << a->code;
            } else {
                ligne << std::nullopt << std::nullopt << std::nullopt;
            }
            ligne.Write();
        }
        const long parLigne = parEtage ? emplacements / portes : portes;
        for (long slot = 1; slot <= emplacements; ++slot) {
            const long rang = (slot - 1) / parLigne + 1;
            const long place = (slot - 1) % parLigne + 1;
            const long l = parEtage ? rang : (rang % 2 == 1 ? (rang + 1) / 2 : 0);
            const Article* a =
                l > 0 && l <= lignes && place <= remplies[size_t(l)] ? contenu[size_t(l)] : nullptr;
            emplacement << slot << (parEtage ? rang : place) << (parEtage ? place : rang) << m
                        << (a ? std::optional<long>(a->reference) : std::nullopt);
            emplacement.Write();
        }
    }
}

// The movement headers and lines, numbered in the order of their dates. A header's total is the
// sum of its lines' unit prices, as the program writes it.
class Mouvements
{
public:
    Mouvements(sqlite3* db, const Referentiel& r, Jour premier)
        : entete_(db, "INSERT INTO Ventes (NumVente, LaDate, Utilisateur, Nom, Prenom, "
                      "TypeMouvement, Total) VALUES (?,?,?,?,?,?,?)"),
          detail_(db, "INSERT INTO DetailVente (NumVente, Reference, Designation, Quantite, "
                      "PrixAchatUnit, NomFamille, NoFamille, NomSite, NoSite, NomService, "
                      "NoService, Profile, CodeFournisseur, Societe, Taille, RefFournisseur, "
                      "CodeArticle) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          referentiel_(r), premier_(premier)
    {
    }

    // One header of the employee at the minute of the history (opening hours 7:00 to 17:00),
    // with a line per article and quantity.
    void Ecrire(const Salarie& s, long minute, bool dotation,
                const std::vector<LigneProfil>& lignes)
    {
        ++numero_;
        double total = 0;
        for (const LigneProfil& l : lignes)
            total += l.article->prixUnit;
        entete_ << numero_
                << Horodatage(premier_ + std::chrono::days(minute / 600), 420 + minute % 600)
                << s.badge << s.nom << s.prenom << long(dotation ? 1 : 3) << total;
        entete_.Write();
        for (const LigneProfil& l : lignes) {
            const Article& a = *l.article;
            detail_ << numero_ << a.reference << a.designation << l.quantite << a.prixUnit
                    << referentiel_.familles.at(a.famille).nom << a.famille;
            if (s.service) {
                detail_ << s.service->nomSite << s.service->site << s.service->nom
                        << s.service->numero;
            } else {
                detail_ << std::nullopt << std::nullopt << std::nullopt << std::nullopt;
            }
            detail_ << Profil(s.profil, dotation) << a.fournisseur->code << a.fournisseur->societe
                    << a.nomTaille << a.refFournisseur << a.code;
            detail_.Write();
        }
    }

private:
    Insertion entete_, detail_;
    const Referentiel& referentiel_;
    Jour premier_;
    long numero_ = 0;
};

// An allocation of one service: a header per employee of the service with a profile, with a line
// per article of the profile.
struct Dotation
{
    long minute;
    std::vector<const Salarie*> salaries;
};

// About a tenth of the lines are allocations, made service after service at even intervals of
// the history, each as the allocation window writes it.
std::vector<Dotation> PlanifierDotations(const std::vector<Salarie>& salaries,
                                         const Profils& profils, const Volumes& v)
{
    std::map<long, std::vector<const Salarie*>> parService;
    std::map<long, long> lignesParService;
    for (const Salarie& s : salaries) {
        if (s.service && s.profil && !profils[size_t(*s.profil)].empty()) {
            parService[s.service->numero].push_back(&s);
            lignesParService[s.service->numero] += long(profils[size_t(*s.profil)].size());
        }
    }
    std::vector<Dotation> dotations;
    const long lignesVisees = v.movements / 10;
    long lignes = 0;
    for (auto service = parService.begin(); service != parService.end();) {
        const long suivantes = lignesParService[service->first];
        if (lignes + suivantes > lignesVisees)
            break;
        lignes += suivantes;
        dotations.push_back({0, service->second});
        if (++service == parService.end())
            service = parService.begin();
    }
    for (size_t d = 0; d < dotations.size(); ++d) {
        const long jour = long(d + 1) * JoursHistorique / long(dotations.size() + 1);
        dotations[d].minute = jour * 600;
    }
    return dotations;
}

long LignesDe(const std::vector<Dotation>& dotations, const Profils& profils)
{
    long lignes = 0;
    for (const Dotation& d : dotations)
        for (const Salarie* s : d.salaries)
            lignes += long(profils[size_t(*s->profil)].size());
    return lignes;
}

// The allocations, and between them the counter issues up to the movement lines asked: headers
// of one or two lines (39 in 61 have two), dated evenly over the history, eight lines in ten on an
// article of the employee's profile.
void EcrireMouvements(sqlite3* db, const std::vector<Article>& articles,
                      const std::vector<Salarie>& salaries, const Profils& profils,
                      const Referentiel& r, const Volumes& v, Jour premier, Hasard& hasard)
{
    Mouvements mouvements(db, r, premier);
    const std::vector<Dotation> dotations = PlanifierDotations(salaries, profils, v);
    auto dotation = dotations.begin();
    auto doter = [&](long jusque) {
        for (; dotation != dotations.end() && dotation->minute <= jusque; ++dotation)
            for (const Salarie* s : dotation->salaries)
                mouvements.Ecrire(*s, dotation->minute, true, profils[size_t(*s->profil)]);
    };
    const long comptoir = v.movements - LignesDe(dotations, profils);
    const long entetes = std::max(1L, comptoir * 61 / 100);
    std::vector<LigneProfil> lignes;
    long lignesEcrites = 0;
    for (long n = 0; lignesEcrites < comptoir; ++n) {
        const Salarie& s = salaries[size_t(hasard.Below(long(salaries.size())))];
        const std::vector<LigneProfil>* profil = s.profil ? &profils[size_t(*s.profil)] : nullptr;
        lignes.clear();
        for (long k = std::min(((n + 1) % 61) < 39 ? 2L : 1L, comptoir - lignesEcrites); k > 0;
             --k) {
            const bool duProfil = profil && !profil->empty() && hasard.Below(10) < 8;
            lignes.push_back({duProfil
                                  ? (*profil)[size_t(hasard.Below(long(profil->size())))].article
                                  : &articles[size_t(hasard.Below(long(articles.size())))],
                              1, 0});
        }
        const long minute = std::min(n, entetes - 1) * MinutesHistorique / entetes;
        doter(minute);
        mouvements.Ecrire(s, minute, false, lignes);
        lignesEcrites += long(lignes.size());
    }
    doter(MinutesHistorique);
}

} // namespace

std::span<const CountOption> CountOptions()
{
    // The least counts are what the generation needs: the demonstration's families, suppliers,
    // sites and services, and one of each of the rest; the most keep the generation within
    // memory and its numbers within their columns.
    static constexpr std::array options{
        CountOption{"--employees", &Volumes::employees, 1, 1000000},
        CountOption{"--articles", &Volumes::articles, 1, 1000000},
        CountOption{"--movements", &Volumes::movements, 1, 1000000000},
        CountOption{"--profiles", &Volumes::profiles, 1, 100000},
        CountOption{"--quota-lines", &Volumes::quotaLines, 1, 10000000},
        CountOption{"--machines", &Volumes::machines, 1, 100000},
        CountOption{"--receipts", &Volumes::receipts, 1, 100000000},
        CountOption{"--sites", &Volumes::sites, 3, 10000},
        CountOption{"--services", &Volumes::services, 6, 100000},
        CountOption{"--families", &Volumes::families, 7, 10000},
        CountOption{"--suppliers", &Volumes::suppliers, 4, 100000},
    };
    return options;
}

std::string CheckVolumes(const Volumes& volumes)
{
    for (const CountOption& o : CountOptions()) {
        const long count = volumes.*o.count;
        if (count < o.least || count > o.most)
            return std::string(o.option) + " " + std::to_string(count) + ": not from " +
                   std::to_string(o.least) + " to " + std::to_string(o.most);
    }
    if (!volumes.lastDay.empty() && !LireJourStrict(volumes.lastDay))
        return "--last-day " + volumes.lastDay +
               ": not a day of the calendar written YYYY-MM-DD, from year 1900 to 9999";
    return {};
}

void FillLarge(ado::Connection& connection, const Volumes& volumes)
{
    if (const std::string refus = CheckVolumes(volumes); !refus.empty())
        throw std::invalid_argument(refus);
    FillCompanyTables(connection);
    sqlite3* db = connection.Handle();
    // Millions of index entries: a page cache that holds the indexes spares rewriting their pages.
    Statement(db, "PRAGMA cache_size=-524288").Step();
    CompleterReferentiel(db, volumes);
    const Referentiel referentiel = LireReferentiel(db);
    Hasard hasard(volumes.seed);
    const Jour premier = LireJour(volumes.lastDay) - std::chrono::days(JoursHistorique);
    std::vector<Article> articles = FaireArticles(referentiel, volumes, hasard);
    EcrireEntrees(db, articles, volumes, premier, hasard);
    EcrireArticles(db, articles, premier, hasard);
    const Profils profils = EcrireProfils(db, articles, volumes, hasard);
    const std::vector<Salarie> salaries = EcrireSalaries(db, referentiel, volumes, hasard);
    DonnerStockDotations(db, profils, salaries);
    EcrireMachines(db, articles, referentiel, volumes, hasard);
    EcrireMouvements(db, articles, salaries, profils, referentiel, volumes, premier, hasard);
}

} // namespace database::data
