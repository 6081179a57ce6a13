#pragma once
// A window as the windows of other subsystems reach it: the window derives from a small class
// I of its own (I derives from Acces<I>), and whoever links both sides installs, once, the way
// to reach the window's one instance, so that the libraries that use I need not link the
// window's library.

#include "platform/forms/Registry.h"
#include "platform/vb/Error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

template <class I> class Acces
{
public:
    virtual ~Acces() = default;

    // The runtime's "object variable not set".
    static constexpr int32_t ErrFenetreNonInstallee = 91;

    // The window, loaded when it is not; never null. Until one is installed it raises error 91
    // naming what to install, rather than handing its caller a null to dereference.
    static I* Fenetre()
    {
        if (!fenetre_)
            throw vb::Error(ErrFenetreNonInstallee,
                            "Aucune fenêtre installée pour " + Nom() + " : installez-la par " +
                                Nom() +
                                "::DefinirFenetre (le programme le fait au démarrage, dans "
                                "Fenetres::Enregistrer).");
        return &fenetre_();
    }
    // The window when it is loaded; null otherwise. Never loads it.
    static I* Chargee() { return chargee_ ? chargee_() : nullptr; }

    static void DefinirFenetre(std::function<I&()> fenetre, std::function<I*()> chargee = {})
    {
        fenetre_ = std::move(fenetre);
        chargee_ = std::move(chargee);
    }
    // The one instance of the window F, as forms::form and forms::IsLoaded find it.
    template <class F> static void DefinirFenetre()
    {
        DefinirFenetre([]() -> I& { return forms::form<F>(); },
                       []() -> I* { return forms::IsLoaded<F>() ? &forms::form<F>() : nullptr; });
    }

private:
    static std::string Nom()
    {
        const char* brut = typeid(I).name();
        std::unique_ptr<char, void (*)(void*)> nom(
            abi::__cxa_demangle(brut, nullptr, nullptr, nullptr), std::free);
        return nom ? nom.get() : brut;
    }

    inline static std::function<I&()> fenetre_;
    inline static std::function<I*()> chargee_;
};
