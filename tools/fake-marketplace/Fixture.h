#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fakemarket {

struct Offer {
    std::string id;
    std::string title; // UTF-8, as the seller wrote it
    std::string category;
    bool fixedPrice = false;
    bool repostedToday = false;
    bool linked = true; // the title is a link to the offer's page
};

struct Account {
    std::string login;
    std::string password;
    int published = 0; // the count the management page states
    std::vector<Offer> offers;
};

struct Fixture {
    std::vector<Account> accounts;
};

// Reads a fixture file (see README.md); throws std::runtime_error with a readable reason.
Fixture LoadFixture(const std::filesystem::path& file);
// Reads one account as the fixture writes it (JSON text); throws std::runtime_error.
Account ParseAccount(const std::string& json);

} // namespace fakemarket
