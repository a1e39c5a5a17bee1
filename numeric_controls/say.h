// The message boxes of the calculation window: each says the product's name in its caption,
// as the add-in's boxes do, unless it has a caption of its own ("Confirmation").
#pragma once

#include "platform/ui/message_service.h"

#include <cstdint>
#include <string>

namespace kinomat {

/// The caption of the calculation window's message boxes.
inline constexpr const wchar_t* kMessageCaption = L"Torvik";

/// Shows a message box with that text, icon and buttons; returns the button chosen.
inline tvk::ui::MessageButton Say(const std::wstring& text, tvk::ui::MessageIcon icon,
                                  std::uint32_t buttons = tvk::ui::ButtonOk,
                                  const std::wstring& caption = kMessageCaption)
{
  return tvk::ui::ShowMessage({text, caption, icon, buttons});
}

}  // namespace kinomat
