// Setting a dialog's label from UTF-8 text, as the panels above the platform hold their words.
#pragma once

#include <string>

#include "platform/framework/DXUTgui.h"
#include "platform/system/WideText.h"

// Nothing happens when the dialog has no static (or button) with that id.
inline void SetStaticText(CDXUTDialog& dialog, int id, const std::string& text)
{
    if (CDXUTStatic* label = dialog.GetStatic(id))
        label->SetText(Utf8ToWide(text.c_str()).c_str());
}
