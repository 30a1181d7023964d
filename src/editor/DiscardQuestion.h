// Asking before unsaved edits are thrown away (a new terrain, quitting): the first request is
// held back and the question shown; the same request again within a few seconds is the answer.
#pragma once

class DiscardQuestion {
public:
    static constexpr double kAnswerSeconds = 5.0;

    // True when the request may go ahead: nothing to lose, or asked again in time.
    bool Confirm(bool unsavedEdits, double now)
    {
        if (!unsavedEdits)
            return true;
        if (asked && now - askedAt <= kAnswerSeconds) {
            asked = false;
            return true;
        }
        asked = true;
        askedAt = now;
        return false;
    }

private:
    bool asked = false;
    double askedAt = 0.0;
};
