#include "files/SnapshotMigration.h"

#include "files/SettingPairing.h"
#include "files/Snapshot.h"
#include "files/SnapshotCompare.h"
#include "files/ValueCarry.h"
#include "format/FieldValue.h"

#include <algorithm>
#include <optional>

namespace vk {

bool MigrationResult::everythingCarried() const {
    return ok() && std::none_of(decisions.begin(), decisions.end(),
                                [](const MigrationDecision& d) { return d.changesSomething(); });
}

namespace {

using Kind = MigrationDecision::Kind;

SettingPlace placeOf(const TItem& item) {
    const bool checkBox = item.control == ValueControl::Check;
    return {item.BLOCKNUM, item.BLOCKPOS, checkBox ? item.BYTEPOS : 0, checkBox};
}

Kind kindOf(CarriedValue::Outcome outcome) {
    switch (outcome) {
    case CarriedValue::Outcome::Carried:
        break;
    case CarriedValue::Outcome::NotANumber:
        return Kind::NotANumber;
    case CarriedValue::Outcome::OutOfRange:
        return Kind::OutOfRange;
    case CarriedValue::Outcome::DoesNotFit:
        return Kind::DoesNotFit;
    case CarriedValue::Outcome::NoSuchEntry:
        return Kind::NoSuchEntry;
    case CarriedValue::Outcome::OtherKind:
        return Kind::OtherKind;
    }
    return Kind::Moved;
}

// The carrying of one migration: the old side loaded, the new form filled item by item.
class Migration {
public:
    Migration(const FormModel& older, const FormModel& newer, std::string_view oldSnapshot,
              MigrationOptions options)
        : m_old(formFromSnapshot(older, oldSnapshot)), m_options(options) {
        m_oldDefaults.load(older);
        m_result.form.load(newer);
        m_result.form.ShowForm();
    }

    MigrationResult run() {
        if (!refused()) {
            carry();
            m_result.snapshot = saveSnapshot(m_result.form);
        }
        return std::move(m_result);
    }

private:
    bool refused() {
        if (!m_old.load.ok()) {
            m_result.refusal.push_back(m_old.load.error);
            return true;
        }
        for (const LabelMismatch& mismatch : labelMismatches(m_old.form, m_old.load))
            m_result.refusal.push_back(describeLabelMismatch(mismatch));
        for (const SnapshotLoadResult::Conflict& conflict : m_old.load.conflicts)
            m_result.refusal.push_back(describeConflict(m_old.form, conflict));
        // A snapshot none of whose lines the old file knows (another file chosen for either)
        // would put the new defaults into every setting.
        if (m_result.refusal.empty() &&
            std::none_of(m_old.given.begin(), m_old.given.end(), [](bool n) { return n; }))
            m_result.refusal.push_back("no line names a setting of the old format file");
        return !m_result.refusal.empty();
    }

    // The old snapshot gives the old item a value: a line named it and its group shows there.
    bool given(size_t oldItem) const {
        return m_old.given[oldItem] && m_old.form.inVisibleGroup(oldItem);
    }

    void carry() {
        const FormState& form = m_result.form;
        const SettingPairing pairing = pairSettings(m_old.form.model(), form.model());
        // Each new item's decision, once the form's selectors are settled; none: carried to the
        // same place, unchanged.
        std::vector<std::optional<MigrationDecision>> decided(form.items().size());
        for (size_t n = 0; n < form.items().size(); ++n) {
            if (form.items()[n].control == ValueControl::None)
                continue;
            decided[n] = decide(n, pairing);
        }
        m_result.form.ShowForm();
        for (size_t n = 0; n < form.items().size(); ++n) {
            const TItem& item = form.items()[n];
            if (item.control == ValueControl::None)
                continue;
            const std::optional<size_t> o = pairing.oldOf[n];
            if (!form.inVisibleGroup(n)) {
                // Left out of the new snapshot: a problem only for a value the old one held.
                if (o && given(*o)) {
                    MigrationDecision d = decision(Kind::NotShown, n, o);
                    d.newValue.reset();
                    m_result.decisions.push_back(std::move(d));
                }
                continue;
            }
            if (decided[n])
                m_result.decisions.push_back(*decided[n]);
            else
                ++m_result.unchanged;
        }
        dropped(pairing);
    }

    // What becomes of new item `n`; none when its value is carried to the same place.
    std::optional<MigrationDecision> decide(size_t n, const SettingPairing& pairing) {
        const std::optional<size_t> o = pairing.oldOf[n];
        if (!o) {
            MigrationDecision d =
                decision(pairing.ambiguous[n] ? Kind::Ambiguous : Kind::Added, n, std::nullopt);
            if (pairing.ambiguous[n])
                d.detail = "the label stands for several settings, which their groups do not "
                           "tell apart";
            return d;
        }
        if (!given(*o))
            return decision(Kind::NotInOld, n, o);
        const TItem& oldItem = m_old.form.items()[*o];
        const TItem& newItem = m_result.form.items()[n];
        const CarriedValue value = carryValue(oldItem, fieldValue(m_old.form, *o), newItem);
        if (m_options.newDefaults &&
            sameFieldValue(oldItem, m_old.form.value(*o), m_oldDefaults.value(*o))) {
            // The old default gives way to the new one; listed where that changes the value.
            ItemValue asCarried = m_result.form.value(n);
            asCarried.text = value.value.text;
            asCarried.checked = value.value.checked;
            asCarried.selected = value.value.selected;
            if (value.outcome == CarriedValue::Outcome::Carried &&
                sameFieldValue(newItem, asCarried, m_result.form.value(n)))
                return moveOf(n, *o);
            return decision(Kind::NewDefault, n, o);
        }
        if (value.outcome != CarriedValue::Outcome::Carried) {
            MigrationDecision d = decision(kindOf(value.outcome), n, o);
            d.detail = value.detail;
            return d;
        }
        putFieldValue(m_result.form, n, value.value);
        return moveOf(n, *o);
    }

    std::optional<MigrationDecision> moveOf(size_t n, size_t o) {
        if (placeOf(m_old.form.items()[o]) == placeOf(m_result.form.items()[n]))
            return std::nullopt;
        return decision(Kind::Moved, n, o);
    }

    // A decision on new item `n` (paired with old item `o`), its values as they stand.
    MigrationDecision decision(Kind kind, size_t n, std::optional<size_t> o) const {
        MigrationDecision d;
        d.kind = kind;
        d.label = m_result.form.items()[n].label;
        d.to = placeOf(m_result.form.items()[n]);
        d.newValue = snapshotValueText(m_result.form, n);
        if (o) {
            d.from = placeOf(m_old.form.items()[*o]);
            if (given(*o))
                d.oldValue = snapshotValueText(m_old.form, *o);
        }
        return d;
    }

    // The old values that no setting of the new file takes, and the old lines that named none.
    void dropped(const SettingPairing& pairing) {
        for (size_t o = 0; o < m_old.form.items().size(); ++o) {
            if (pairing.paired[o] || !given(o))
                continue;
            MigrationDecision d;
            d.kind = Kind::Dropped;
            d.label = m_old.form.items()[o].label;
            d.from = placeOf(m_old.form.items()[o]);
            d.oldValue = snapshotValueText(m_old.form, o);
            m_result.decisions.push_back(std::move(d));
        }
        for (const SnapshotLoadResult::LineUse& line : m_old.load.lines) {
            if (!line.items.empty())
                continue;
            MigrationDecision d;
            d.kind = Kind::Unplaced;
            d.label = line.label;
            d.line = line.line;
            m_result.decisions.push_back(std::move(d));
        }
    }

    SnapshotForm m_old;
    FormState m_oldDefaults;
    MigrationOptions m_options;
    MigrationResult m_result;
};

} // namespace

MigrationResult migrateSnapshot(const FormModel& older, const FormModel& newer,
                                std::string_view oldSnapshot, MigrationOptions options) {
    return Migration(older, newer, oldSnapshot, options).run();
}

} // namespace vk
