/*
 * Keeps the control ops' names and help texts in one table and lays them out in two columns. The
 * table is built on the first call and handed out by reference, so callers share it. The help text
 * is made anew on each call by walking the table in its order, which is therefore the order the
 * reader sees. Nothing here ties an entry to the handler registered under the same name; that
 * match is kept by hand, so an op that is renamed or added needs its entry changed too.
 */
#include "testnet/NetworkControlOps.h"

namespace tovik::testnet {

namespace {
// The width of the indent before a name, which counts towards the text column below.
constexpr size_t kNameColumn = 2;
// Where each line of text starts, counted from the line's beginning. A name of up to 16 characters
// fits before it with at least one space: 2 + 16 = 18.
constexpr size_t kTextColumn = 19;
}  // namespace

const std::vector<NetworkControlOp>& networkControlOps() {
    // A static local is initialised once, even when threads call together, and lives to the
    // program's end, so the returned reference stays valid. The entries hold pointers to string
    // literals, which live as long. Inside a text a "\n" is a line break of the help, while
    // literals merely placed side by side run on in the same line.
    static const std::vector<NetworkControlOp> ops = {
        {"servers", "the login servers' addresses"},
        {"account", "adds or replaces \"username\" with \"password\" (optional\n\"email\", \"phone\")"},
        {"login_server",
         "switches of instance \"index\": \"dead\" (stops or revives it),\n\"silent\", \"garbage\", "
         "\"tls_refused\", \"slow\" (seconds), \"error\"\n(a text), and the \"rsa\", \"v\", \"tls\", \"f\", "
         "\"foff\" of its\nlogon_init"},
        {"channel",
         "puts channel \"name\" owned by \"owner\" into the directory and\nserves it from a location of its "
         "own; \"moderated\" true: a\nmoderated channel; \"password\": a protected one; \"intro\"\ntrue: its "
         "profile carries a voice intro"},
        {"push",
         "sends \"body\" (with a \"command\") to a client through the\npipe as the supernode, signed when "
         "\"signed\" is true; with\n\"to\", through that user's own pipe"},
        {"fail_command", "the supernode answers \"command\" with \"error\" (null: no\nlonger)"},
        {"close_pipe", "the supernode closes its TCP connections"},
        {"break_pipe",
         "breaks client \"to\"'s pipe: \"fault\" garbage (bytes no parser\ntakes come next) or cut (nothing "
         "more reaches him)"},
        {"keepalive_answers", "\"on\" false: supernode keep-alives go unanswered; true:\nanswered"},
        {"reconnect_answer",
         "\"answer\" accept (with the optional \"reply\" body: \"clts\",\n\"cts\"), refuse or hang for the "
         "client's reconnect"},
        {"reputation",
         "user \"username\"'s figures in \"channel\" (absent: service-\nwide) that the top users and "
         "reputation screens show: \"rep\"\nand \"rep6m\" (integers), and the optional ranks \"rank\",\n"
         "\"rank6m\""},
        {"records",
         "logons per login server, subscribes, status updates, kicks,\npicture uploads, media- and "
         "profile-server requests,\npresence pushes and requests kept for offline clients"},
        {"web_lists", "how the web lists answer: \"answer\" listed, status500,\nempty, notjson or slow"},
        {"link",
         "the switches into client \"to\": \"loss\", \"delay_ms\",\n\"jitter_ms\", \"reorder\", "
         "\"duplicate\" (0 to 1 or ms) and \"seed\""},
        {"link_counts", "what those switches did: packets, lost, duplicated,\nretransmitted, added_ms"},
        {"offline_refusal",
         "what is kept for client \"to\" while offline is refused with\n\"error\" (authorise, inbox full, no "
         "recipient; null: no\nlonger)"},
        {"offline_alter",
         "what is handed to client \"to\" from the store is changed on\nits way (\"altered\" true or false)"},
        {"standby",
         "client \"to\" losing his last pipe is shown standby at his\nrelay location, as one the push "
         "service can wake (\"standby\"\ntrue or false; until set, one whose subscribe gave a push\ntoken is)"},
        {"request",
         "user \"from\", no client and gone, asks client \"to\" to be his\ncontact: told now and whenever "
         "\"to\" comes anew, until declined"},
        {"conversations",
         "whether client \"to\" can join conversations (\"supported\"\nfalse: his status reaches others as an "
         "older client's,\nwithout them)"},
        {"compare",
         "envelopes of WAV files \"reference\" and \"output\":\ncorrelation, offset_ms, longest_silence_ms"},
        {"voice_peer", "makes the third sender \"username\", a user who is no client"},
        {"voice_peer_talk",
         "it talks the 16 kHz WAV \"wav\" to client \"to\" live, each\npacket 0 to \"lateness_ms\" late "
         "(\"seed\"): packets, added_ms"},
        {"device_push",
         "the push service to user \"to\": \"kind\" voip (the wake-up\npush) or remote (a notification that "
         "\"username\" sent a\n\"type\", a or i); answers the \"port\" it went to"},
        {"company",
         "makes \"username\" with \"password\" a member of the company\nnetwork \"network\", whose list holds "
         "the \"colleagues\" and\n\"channels\" and whose \"settings\" ({\"quickDial\": true}) the\nclient "
         "gets (optional \"full_name\", \"job_title\"); a person\nsigns in to it with the welcome screen's "
         "at-work choice"},
        {"quit", "ends the program, as does the end of stdin; replies still\nopen say that they ended"},
    };
    return ops;
}

// Builds each entry as one string, with the first text line beside the name and the later ones
// indented to the same column.
std::string networkControlOpsHelp() {
    std::string help;
    for (const auto& op : networkControlOps()) {
        // The line's length so far decides the padding. "servers" makes 2 + 7 = 9 characters and
        // gets 10 spaces to reach column 19; "keepalive_answers" makes 2 + 17 = 19, which leaves
        // no room for a space, so its text starts on the next line.
        std::string line = std::string(kNameColumn, ' ') + op.name;
        // A name too long for its column puts its text on the next line.
        line += line.size() < kTextColumn ? std::string(kTextColumn - line.size(), ' ')
                                          : "\n" + std::string(kTextColumn, ' ');
        // Goes through the text one character at a time because the indent must follow each line
        // break inside it.
        for (const char* c = op.text; *c; ++c) {
            line += *c;
            // The indent comes after the break has been copied, so a text ending in "\n" would
            // leave a line of spaces in the help; the entries therefore end without one.
            if (*c == '\n') line += std::string(kTextColumn, ' ');
        }
        // The closing line break is added here and not in the table, so each entry starts on a
        // line of its own.
        help += line + "\n";
    }
    return help;
}

}  // namespace tovik::testnet
