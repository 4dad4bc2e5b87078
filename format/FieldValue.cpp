/*
 * Converts between an item's stored state and its bare value. A value is written back only through
 * the setter that matches the item's control, so only the field that control shows is taken.
 */
#include "format/FieldValue.h"

namespace vk {

FieldValue fieldValueOf(const ItemValue& value) {
    return FieldValue{value.text, value.checked, value.selected};
}

FieldValue fieldValue(const FormState& form, size_t item) {
    return fieldValueOf(form.value(item));
}

void putFieldValue(FormState& form, size_t item, const FieldValue& value) {
    switch (form.items()[item].control) {
    case ValueControl::Edit:
        form.setText(item, value.text);
        break;
    case ValueControl::Check:
        form.setChecked(item, value.checked);
        break;
    case ValueControl::List:
        form.setSelected(item, value.selected);
        break;
    case ValueControl::None:
        break;
    }
}

} // namespace vk
