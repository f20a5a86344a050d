/*
 * Runs one command line inside the test process: every run gets its own string streams and
 * Console, while the database, clock, recorders and stop source belong to the fixture and carry
 * over to its next run.
 */
#include "CliFixture.h"

#include "cli/VemtoCli.h"
#include "support/TestFiles.h"

namespace vemto::test {

std::vector<std::string> CliResult::lines() const {
    return Lines(out);
}

CliFixture::CliFixture() = default;

CliResult CliFixture::run(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    // A stream with badbit set drops what is written to it, so the command can notice only by
    // checking the stream's state.
    if (outputBroken) {
        out.setstate(std::ios::badbit);
    }
    Console console(in, out, err);
    console.inIsTerminal = inIsTerminal;
    console.errIsTerminal = errIsTerminal;
    console.setEcho = [this](bool echo) {
        echoChanges.push_back(echo);
    };
    CliEnvironment environment{console,
                               Platform{clock, power, autorun, clockSetter},
                               {db.file()},
                               keyFile(),
                               "/opt/vemto/vemto-cli",
                               logOnEntry,
                               windowProgram,
                               stop.get_token()};
    CliResult result;
    result.status = RunVemtoCli(args, environment);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::string CliFixture::offerColumn(const std::string& gid, const std::string& column) {
    // A placeholder can bind a value but not a column name, so the column is joined into the text;
    // std::stoll throws if gid does not start with a number.
    const auto rows =
        db.store().query("SELECT " + column + " AS value FROM tbl_goods WHERE GID = ?", {std::stoll(gid)});
    return rows.empty() ? "<no row>" : rows[0].text("value");
}

} // namespace vemto::test
