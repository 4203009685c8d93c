/*
 * Holds the pea's voiced lines for four personalities and picks among them: heat-state quotes,
 * blame, heads-ups, rest prompts and replies. Heat quotes sit in four constant tables of five
 * lines per heat state; heatTable selects a table by personality, heatLines a row by the state's
 * raw value, and heatLine draws one through the caller's RandomIndex, reduced by pick so any index
 * it returns stays in range. Blame lines draw the same way from templates built around the app's
 * name, while heads-ups switch on their kind and then on who is to blame. Nothing is kept between
 * calls; a result depends only on the arguments and what the random callable returns.
 */
#include "model/Copy.h"

#include "core/Bytes.h"

#include <array>

namespace halvrick::Copy {

namespace {

using Lines = std::array<std::string_view, 5>;
// Indexed by heat state, chill first.
using HeatTable = std::array<Lines, allHeatStates.size()>;

// Each row lists five lines because Lines is a fixed array of five; the rows run in the heat
// states' raw-value order, since heatLines indexes them by it.
constexpr HeatTable mildHeatLines{{
    {"Easy day. Love this for us.", "Cool as a cucumber. A cooler cucumber.",
     "Not a single drop. I'm thriving.", "This is my resting pea face.",
     "We could do this all day. Please do."},
    {"Getting a bit warm in here.", "Is it me or is it toasty?", "Just a little glow. Totally fine.",
     "I felt that one.", "Warming up. Not worried. Mostly."},
    {"Who opened 40 tabs? Asking for me.", "I'm working really hard right now.",
     "Somebody's keeping me very busy.", "Drip. Drip. That's me.", "Could we maybe close something?"},
    {"I'm literally melting. Please.", "This is fine. This is not fine.",
     "Every core is on fire. Emotionally.", "Send help. And maybe a fan.", "I am becoming soup."},
}};

// Same row order as the mild table, chill first.
constexpr HeatTable dramaticHeatLines{{
    {"Zero drops. Zero drama. (Okay, a little drama.)", "I'm so relaxed I forgot what work is.",
     "The fan is off. The vibes are immaculate.", "Look at me. Cool, calm and extremely green.",
     "We are basically on vacation."},
    {"Ooh. Ooh! I felt that.", "The laptop is getting… cozy.", "A single drop. One. I'm being brave.",
     "Someone is ambitious today.", "Warming up! This is fine! PROBABLY!"},
    {"I am a puddle with a face!", "Every fan in this computer is screaming.",
     "I'm sweating like a pea at a job interview.", "Please. Close. One. Tab.", "This is my cardio."},
    {"I AM SOUP. SOUP WITH FEELINGS.", "The fans have given up. I've given up. We've all given up.",
     "My core temperature is a personality now.", "Send a fan. Send a friend. Send help.",
     "I'm melting! Meeeelting! (Dramatically.)"},
}};

constexpr HeatTable deadpanHeatLines{{
    {"Cool. Extremely cool. Suspiciously cool.", "Nothing is happening. It's great.",
     "The fans are off. I have no notes.", "I'm fine. This is fine. For once.", "Zero sweat. Zero thoughts."},
    {"Huh. Warm.", "That's a little warm. Noted.", "A single degree of concern.",
     "Someone is doing something.", "Warm. Okay. Sure."},
    {"Okay. This is a lot.", "I'm sweating. I'd rather not be.", "That's a lot of tabs. Just saying.",
     "My fans are audible. Cool.", "I'm going to need everyone to calm down."},
    {"Well. This is happening.", "I'm melting. This is bad. I'm saying it plainly.",
     "Everything is on fire. No notes.", "I have become soup. That's the update.",
     "Cool cool cool. Extremely hot."},
}};

// The gremlin writes in lower case except where a line shouts.
constexpr HeatTable gremlinHeatLines{{
    {"no thoughts. just pea. hehe.", "fans off. crimes off. for now.", "i am a good little legume today.",
     "vibes: immaculate. sweat: zero.", "nothing is cooking. i am suspicious."},
    {"hehe. warm. i can feel it.", "something is afoot. and it's warm.",
     "a little toasty. i'm normal about it.", "ooh. spicy. do it again. no don't.",
     "one drop. one little crime drop."},
    {"the fans go brrr and so do i.", "i am a wet little guy now.", "WHO IS DOING THIS. show yourself.",
     "sweat mode: activated. i hate it here.", "close a tab. or don't. i'll tell on you."},
    {"I AM SOUP AND I AM UNWELL.", "the fans are screaming. i'm screaming back.",
     "everything is cooking. i have become the broth.", "this is my villain origin story.",
     "send a fan. send a snack. send HELP."},
}};

// Mild and any value outside the four personalities both get the mild table.
const HeatTable& heatTable(Personality personality) {
    switch (personality) {
    case Personality::dramatic:
        return dramaticHeatLines;
    case Personality::deadpan:
        return deadpanHeatLines;
    case Personality::gremlin:
        return gremlinHeatLines;
    case Personality::mild:
        break;
    }
    return mildHeatLines;
}

std::vector<std::string> strings(std::initializer_list<std::string_view> lines) {
    // Copies each view into an owned string, keeping the given order.
    return {lines.begin(), lines.end()};
}

// count must not be zero, since the result is taken modulo it; an out-of-range draw wraps round,
// so 7 for a count of 3 gives index 1.
std::size_t pick(std::size_t count, const RandomIndex& random) {
    // A generator that breaks its range must not index past the list.
    return random(count) % count;
}

// Mild has three templates and the other personalities four each; the name is spliced in wherever
// it appears, so dramatic's first template repeats it four times. An unlisted personality gets no
// templates.
std::vector<std::string> blameTemplates(const std::string& name, Personality personality) {
    switch (personality) {
    case Personality::mild:
        return {name + " is doing this to me 😰", "It's " + name + ". It's always " + name + ".",
                name + " is making me sweat."};
    case Personality::dramatic:
        return {name + ". " + name + ". " + name + ". It's ALWAYS " + name + ".",
                name + " is personally attacking me.", "I'd like to file a complaint about " + name + ".",
                name + " did this. I have witnesses."};
    case Personality::deadpan:
        return {name + " is doing it. Obviously.", "It's " + name + ". I'm not surprised.",
                name + ". Again. Cool.", "Well. " + name + ". There it is."};
    case Personality::gremlin:
        return {name + " did it. i saw them.", "it's " + name + "! get them!", name + " is cooking me. rude.",
                name + " has been naughty."};
    }
    return {};
}

// Who a heat heads-up blames: nobody, the system's own work, or a named app.
enum class Culprit { none, system, named };

// p is the busy percentage already formatted with its percent sign; hot selects the melting
// wording over the sweating one. Each personality covers all three culprit kinds, so the break
// after an inner switch and the empty result are reached only by unlisted values.
std::string heatingUp(bool hot, Culprit culprit, const std::string& name, const std::string& p,
                      Personality personality) {
    switch (personality) {
    case Personality::mild:
        switch (culprit) {
        case Culprit::none:
            return hot ? p + " busy and I'm melting. Lots of little things at once 🫠"
                       : "Heads up: " + p + " busy and I'm starting to sweat 😅";
        case Culprit::named:
            return hot ? name + " is cooking me. " + p + " busy and I'm melting 🫠"
                       : "Heads up: " + name + " is turning up the heat. " + p +
                             " busy and I'm starting to sweat 😅";
        case Culprit::system:
            return hot ? "I'm melting, but it's Linux's own work (" + p + " busy). Not your apps."
                       : "Getting sweaty from Linux's own work (" + p + " busy). Not your apps, promise.";
        }
        break;
    case Personality::dramatic:
        switch (culprit) {
        case Culprit::none:
            return hot ? p + " busy and I'm MELTING. Multiple culprits. Zero mercy 🫠"
                       : "Heads up: " + p + " busy and I'm starting to SWEAT. Who is doing this 😅";
        case Culprit::named:
            return hot ? name + " is COOKING me alive. " + p + " busy. I am soup 🫠"
                       : name + " is making me SWEAT. " + p + " busy. I can feel every core 😰";
        case Culprit::system:
            return hot ? "I'm MELTING and it's Linux doing it. " + p + " busy. Not your apps. Still furious."
                       : "Linux is making me sweat. " + p + " busy. I'm not okay, but it's not your apps.";
        }
        break;
    case Personality::deadpan:
        switch (culprit) {
        case Culprit::none:
            return hot ? p + " busy. I'm melting. Several little culprits."
                       : p + " busy. I'm sweating. Several little culprits.";
        case Culprit::named:
            return hot ? name + " is at " + p + ". I'm melting. That's the situation."
                       : name + " is at " + p + ". I'm sweating. Just so you know.";
        case Culprit::system:
            return hot ? "Linux is at " + p + ". I'm melting. Nobody's fault. Still hot."
                       : "Linux is at " + p + ". I'm sweating. Cool.";
        }
        break;
    case Personality::gremlin:
        switch (culprit) {
        case Culprit::none:
            return hot ? p + " busy and i'm MELTING. everyone is doing this. chaos. 🫠"
                       : p + " busy and i'm sweaty. multiple little crimes. 😅";
        case Culprit::named:
            return hot ? name + " is COOKING me at " + p + ". hehe. help. 🫠"
                       : name + " is making me sweaty at " + p + ". rude. 😅";
        case Culprit::system:
            return hot ? "Linux is cooking me at " + p + "! not the apps! still rude! 🫠"
                       : "Linux is making me sweaty at " + p + ". not your apps. i checked. 😅";
        }
        break;
    }
    return {};
}

// critical chooses the overheating line that warns of slowing down; any other level gets the
// hot-not-busy line.
std::string thermal(bool critical, Personality personality) {
    switch (personality) {
    case Personality::mild:
        return critical ? "I'm genuinely overheating. Linux may slow me down to cool off 🥵"
                        : "Okay, I'm actually hot now, not just busy. Give me some air? 🥵";
    case Personality::dramatic:
        return critical ? "I'm ACTUALLY overheating. This is an emergency. Linux may slow me down 🥵"
                        : "Okay. Hot. Truly hot. Not a bit. Save me 🥵";
    case Personality::deadpan:
        return critical ? "I'm overheating. Linux may slow me down. That's all."
                        : "I'm actually hot now. Not busy. Hot.";
    case Personality::gremlin:
        // The gremlin writes the system's name in its own lower case.
        return critical ? "i'm ACTUALLY overheating. emergency. linux might slow me down. 🥵"
                        : "okay i'm actually hot. not busy hot. HOT hot. help. 🥵";
    }
    return {};
}

// One fixed line per personality; an unlisted one gets an empty string.
std::string cooledDown(Personality personality) {
    switch (personality) {
    case Personality::mild:
        return "Phew. Back to chill. Thank you 😌";
    case Personality::dramatic:
        return "PHEW. I'm alive. Barely. Thank you 😮💨";
    case Personality::deadpan:
        return "Cool now. Fine. Thanks.";
    case Personality::gremlin:
        return "PHEW. i live. barely. thank you. 😮💨";
    }
    return {};
}

} // namespace

std::vector<std::string> heatLines(HeatState state, Personality personality) {
    // The state's raw value is the row index, so state order and table row order must agree; the
    // row's five views are copied out as strings.
    const Lines& lines = heatTable(personality)[static_cast<std::size_t>(rawValue(state))];
    return {lines.begin(), lines.end()};
}

std::string heatLine(HeatState state, Personality personality, std::string_view onShow,
                     const RandomIndex& random) {
    std::vector<std::string> candidates = heatLines(state, personality);
    // Removes the line now on show, every copy of it, so a new pick differs from what the user
    // just saw: with one match, pick chooses among four.
    std::erase(candidates, onShow);
    // If every line matched, the full row comes back so a line is still returned.
    if (candidates.empty()) {
        candidates = heatLines(state, personality);
    }
    if (candidates.empty()) {
        return {};
    }
    // candidates is never empty at this point, so the modulo in pick is defined.
    return candidates[pick(candidates.size(), random)];
}

std::string blameLine(const std::optional<AppKey>& key, Personality personality, const RandomIndex& random) {
    // Without an app key nobody is blamed, with the same words in every personality.
    if (!key) {
        return "Nobody's bothering me right now.";
    }
    // System work is never pinned on an app, whatever the personality, and no templates are built
    // for it.
    if (key->kind == AppKey::Kind::system) {
        return "It's Linux doing its own thing. Not your apps.";
    }
    const std::vector<std::string> templates = blameTemplates(key->displayName, personality);
    // With dramatic's four templates a draw of 6 gives index 2, the third template.
    return templates[pick(templates.size(), random)];
}

std::string memoryBlameLine(const AppMemory& app, Personality personality) {
    // Formatted once by Bytes::memory for whichever line the personality chooses.
    const std::string size = Bytes::memory(app.bytes);
    switch (personality) {
    case Personality::mild:
        return app.name + " is holding " + size + ". That's why I feel full.";
    case Personality::dramatic:
        return app.name + " has swallowed " + size + ". I am a balloon.";
    case Personality::deadpan:
        return app.name + ": " + size + " of memory. Noted.";
    case Personality::gremlin:
        return app.name + " is hoarding " + size + " in there. Rude.";
    }
    return {};
}

// Each heads-up kind reads only the fields it needs: state, culprit and load for heating up, level
// for thermal, none for cooling down.
std::string headsUp(const HeadsUp& h, Personality personality) {
    switch (h.kind()) {
    case HeadsUp::Kind::heatingUp: {
        // Only meltdown counts as hot; every other state gets the sweating wording.
        const bool hot = h.state() == HeatState::meltdown;
        const std::optional<AppKey>& culprit = h.culprit();
        // No culprit, a system key and any other key map to none, system and named, in that order.
        const Culprit who = !culprit                                ? Culprit::none
                            : culprit->kind == AppKey::Kind::system ? Culprit::system
                                                                    : Culprit::named;
        // Empty when nobody is blamed; neither the none nor the system wording uses the name.
        const std::string name = culprit ? culprit->displayName : std::string();
        // A missing load reads as 0%; rounded takes halves away from zero, so 87.5 becomes '88%'.
        return heatingUp(hot, who, name, rounded(h.cpuLoad().value_or(0)) + "%", personality);
    }
    case HeadsUp::Kind::thermal:
        // Only a critical level selects the emergency wording.
        return thermal(h.level() == ThermalLevel::critical, personality);
    case HeadsUp::Kind::cooledDown:
        return cooledDown(personality);
    }
    return {};
}

std::string restPrompt(double interval, Personality personality) {
    // The interval is in seconds. Rounded whole minutes pick the spelled-out spans: 60 s gives 'a
    // whole minute', 3600 s 'an hour', 5400 s 'an hour and a half'. Any length rounding to 1
    // minute, from 30 s up to just under 90 s, also reads 'a whole minute'; others print rounded
    // minutes, so 2700 s reads '45 minutes'.
    const double minutes = interval / 60;
    const std::int64_t whole = roundedInteger(minutes);
    const std::string span = whole == 1    ? "a whole minute"
                             : whole == 60 ? "an hour"
                             : whole == 90 ? "an hour and a half"
                                           : rounded(minutes) + " minutes";
    switch (personality) {
    case Personality::mild:
        return "We've been at this for " + span + ". I'm tired. Can we both stand up for 2 minutes?";
    case Personality::dramatic:
        return "We've been at this for " + span + ". I am DRAMATICALLY tired. Two minutes. Please.";
    case Personality::deadpan:
        return "We've been at this for " + span + ". I'm tired. Two minutes. That's the deal.";
    case Personality::gremlin:
        return "okay okay we've been going for " + span +
               ". my little pea brain is fried. two minutes? please?";
    }
    return {};
}

std::string roastHeadline(std::string_view name, HeatState state, Personality personality) {
    // Only meltdown gets the cooking wording; an unlisted personality returns the bare name.
    const bool hot = state == HeatState::meltdown;
    std::string text(name);
    switch (personality) {
    case Personality::mild:
        return text + (hot ? " is cooking me." : " is making me sweat.");
    case Personality::dramatic:
        return text + (hot ? " is COOKING me alive." : " is making me SWEAT.");
    case Personality::deadpan:
        return text + (hot ? " is doing this. I'm melting." : " is doing this. I'm sweating.");
    case Personality::gremlin:
        return text + (hot ? " is COOKING me. hehe. help." : " is making me sweaty. rude.");
    }
    return text;
}

std::string roastSubhead(double cpuLoad) {
    // Rounded the same way as the heads-up load, halves away from zero.
    return "The whole computer is " + rounded(cpuLoad) + "% busy right now.";
}

std::string restSnoozed(Personality personality) {
    // inVoice receives the lines in the order mild, dramatic, deadpan, gremlin, as gradeLine
    // passes them.
    return std::string(inVoice<std::string_view>(
        personality, "Fine. 15 more minutes. I'm counting.",
        "FINE. Fifteen more minutes. I'll be here. Waiting. Dramatically.", "Fifteen minutes. Fine.",
        "FINE. fifteen more minutes. i'll be here. waiting. dramatically."));
}

std::string restDismissed(Personality personality) {
    return std::string(inVoice<std::string_view>(personality, "Okay. I'll ask again later.",
                                                 "Okay. I'm disappointed. Deeply.", "Okay. Later.",
                                                 "okay. i'm disappointed. deeply. (later.)"));
}

std::vector<std::string> restSideEyeLines(Personality personality) {
    switch (personality) {
    case Personality::mild:
        break;
    case Personality::dramatic:
        return strings({"I can HEAR you typing.", "That keyboard is not restful. I'm WATCHING you.",
                        "Put. The. Fingers. Down."});
    case Personality::deadpan:
        return strings(
            {"I can hear you typing.", "That's typing. Not resting. Noted.", "You're doing it again."});
    case Personality::gremlin:
        return strings({"i can HEAR you. stop it.", "typing? during MY break? rude.",
                        "put the fingers down. i'm watching."});
    }
    // Mild breaks out of the switch to these lines, which also serve any unlisted personality; the
    // abandoned and rested lists below follow the same pattern.
    return strings(
        {"I can hear you typing.", "That's not resting. I can see you.", "Hands off. We're on a break."});
}

// Lines for a rest that did not count, with the same fallback pattern as restSideEyeLines.
std::vector<std::string> restAbandonedLines(Personality personality) {
    switch (personality) {
    case Personality::mild:
        break;
    case Personality::dramatic:
        return strings({"That did NOT count. I'm heartbroken. (Dramatically.)",
                        "A typing break. Cool. Cool cool cool."});
    case Personality::deadpan:
        return strings({"That didn't count. We'll try again.", "A typing break. Great."});
    case Personality::gremlin:
        return strings(
            {"that did NOT count. i'm devastated. (dramatically.)", "a typing break. cool. cool cool cool."});
    }
    return strings(
        {"Okay, that didn't count. We'll try again later.", "That was more of a typing break. Next time?"});
}

std::vector<std::string> restRestedLines(Personality personality) {
    switch (personality) {
    case Personality::mild:
        break;
    case Personality::dramatic:
        return strings({"AHH. I'm reborn. A new pea.", "I feel INCREDIBLE. Thank you.",
                        "Refreshed! Let's absolutely GO."});
    case Personality::deadpan:
        return strings({"Rested. Fine. Thanks.", "That worked. I'm back.", "Okay. Better."});
    case Personality::gremlin:
        return strings(
            {"AHH. reborn. a new pea.", "i feel INCREDIBLE. thank you.", "refreshed! let's GO. hehe."});
    }
    return strings(
        {"Ahh. Much better. Thank you.", "I feel like a brand new pea.", "Refreshed! Okay, let's go."});
}

std::string pokeReply(Personality personality) {
    // Same voice order for the poke reply: mild first, gremlin last.
    return std::string(inVoice<std::string_view>(
        personality, "Yes? I'm right here.", "You POKED me. I felt that in my stem.",
        "That was a poke. Okay.", "hehe. that tickled. do it again."));
}

} // namespace halvrick::Copy
