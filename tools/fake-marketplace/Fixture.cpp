/*
 * Builds the simulator's accounts and offers from JSON, either from a whole fixture file or from
 * the text of a single account. Both ways share ReadAccount, so they accept the same fields and
 * defaults, and JSON errors leave as std::runtime_error.
 */
#include "Fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fakemarket {

namespace {

using nlohmann::json;

// Offer identifiers may be written as numbers or texts.
std::string IdText(const json& value) {
    // A text is taken without its quotes and a number as its JSON digits, so 123 and "123" give
    // the same id.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Offer ReadOffer(const json& item) {
    Offer offer;
    offer.id = IdText(item.at("id"));
    offer.title = item.value("title", "");
    offer.category = item.value("category", "");
    offer.fixedPrice = item.value("fixed_price", false);
    offer.repostedToday = item.value("reposted_today", false);
    offer.linked = item.value("linked", true);
    return offer;
}

Account ReadAccount(const json& item) {
    Account account;
    account.login = item.at("login").get<std::string>();
    account.password = item.at("password").get<std::string>();
    for (const json& offer : item.value("offers", json::array())) {
        account.offers.push_back(ReadOffer(offer));
    }
    // Must follow the loop: without a stated count, the number of offers just read is used. A
    // stated one may differ from the list.
    account.published = item.value("published", static_cast<int>(account.offers.size()));
    return account;
}

} // namespace

Fixture LoadFixture(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    try {
        const json document = json::parse(in);
        Fixture fixture;
        for (const json& account : document.at("accounts")) {
            fixture.accounts.push_back(ReadAccount(account));
        }
        return fixture;
    } catch (const json::exception& error) {
        // The file name is put in front because the JSON error does not name it.
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

Account ParseAccount(const std::string& text) {
    try {
        return ReadAccount(json::parse(text));
    } catch (const json::exception& error) {
        throw std::runtime_error(error.what());
    }
}

} // namespace fakemarket
