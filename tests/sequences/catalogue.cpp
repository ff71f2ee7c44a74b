// The catalogue of sequences. Slots: forms 0 Form1 (main), 1 Form2, 2 Form3 (made by its
// constructor); controls 0 Form1.Button1, 1 Form1.Button2, 2 Form1.Label1, 3 and 4
// Form1.Extra1/2, 5 Form2.Button1, 6 Form2.Label1, 7 and 8 Form2.Extra1/2, 9 and 10
// Form3.Extra1/2; targets 11, 12, 13 are the forms.

#include "catalogue.h"

#include <cstring>

namespace sequences {
namespace {

// Forms are numbered on from the last control slot, because one byte names either kind of target:
// Driver::TargetAt takes a value below kControlSlots as a control and subtracts kControlSlots from
// the rest to get the form. So SetBounds on kForm1 sizes the main window, while SetBounds on 0
// moves a button. Use these only where a step takes a target; steps such as ShowForm take the bare
// form slot, 0 to 2.
constexpr std::uint8_t kForm1 = kControlSlots, kForm2 = kControlSlots + 1, kForm3 = kControlSlots + 2;
// The second value of an Answer step: the message's first button, its last, or none, which
// dismisses it. Driver::Play passes the value on modulo 3, so these must stay 0, 1 and 2.
constexpr std::uint8_t kFirst = 0, kLast = 1, kNoButton = 2;
// Bits for the second value of AddControl, to be joined with |. Together they make 3, a label
// placed in its form; kPutInForm alone makes 2, a button placed in its form. With neither, the
// step makes a button that its form owns but that has no parent, so it is in no window until a
// SetParent step.
constexpr std::uint8_t kAsLabel = 1, kPutInForm = 2;

// A step that starts a callback of its own. What the two numbers mean depends on the step: the
// first mostly picks a form, control or target, the second a value, often an index into one of the
// tables of captions, fonts, rectangles or tab orders. Left out, both are 0, which is a real slot
// and a real index, not "none".
Step S(Op op, std::uint8_t a = 0, std::uint8_t b = 0) { return {op, a, b, false}; }
// A step of the program in the same callback as the one before it.
Step J(Op op, std::uint8_t a = 0, std::uint8_t b = 0) { return {op, a, b, true}; }
// A step holds plain bytes, so a handler travels as its number. The driver turns it back with a
// remainder by Handler::Count, which leaves every handler below Count as it was. Count itself
// would come back as number 0.
std::uint8_t H(Handler handler) { return static_cast<std::uint8_t>(handler); }

}  // namespace

// The list is built at the first call and then kept, so every caller reads the same entries and a
// pointer to one stays good while the program runs. It is const because adding an entry later
// could move the others and leave such pointers dangling.
const std::vector<NamedSequence>& Catalogue() {
  // Each entry starts from a program that shows only its main form. Steps on Form2 or Form3 need a
  // CreateForm first, since the driver passes over an empty slot. A SetHandler must come before
  // the click that is to run it. While a message is open the driver drops the program's steps,
  // except those from a timer, so an Answer must come before the next one. In "message", slot 0
  // gets ShowMessage, the click opens the message, kFirst answers it, a second click opens
  // another, kNoButton dismisses that, and the close box ends the program.
  static const std::vector<NamedSequence> catalogue = {
      {"message",
       "a click shows a message, answered, then dismissed",
       {S(Op::SetHandler, 0, H(Handler::ShowMessage)), S(Op::Click, 0), S(Op::Answer, 0, kFirst),
        S(Op::Click, 0), S(Op::Answer, 0, kNoButton), S(Op::CloseBox, 0)}},
      {"message_over_second_form",
       "a message from the second window stands over it",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::SetHandler, 5, H(Handler::ShowMessage)),
        S(Op::Click, 5), S(Op::Answer, 0, kFirst), S(Op::CloseBox, 1), S(Op::CloseBox, 0)}},
      {"message_with_main_hidden",
       "the main window hidden, a message stands over the shown one",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::SetHandler, 5, H(Handler::ShowMessage)),
        S(Op::HideForm, 0), S(Op::Click, 5), S(Op::Answer, 0, kLast), S(Op::ShowForm, 0),
        S(Op::CloseBox, 0)}},
      {"message_holds_every_window",
       "while a message is open no window takes a click, a key or its close box",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::SetHandler, 0, H(Handler::ShowMessage)),
        S(Op::SetHandler, 5, H(Handler::CloseItsForm)), S(Op::Click, 0), S(Op::Click, 5), S(Op::CloseBox, 1),
        S(Op::CloseBox, 0), S(Op::PressSpace, 0), S(Op::Answer, 0, kFirst), S(Op::Click, 5),
        S(Op::CloseBox, 0)}},
      {"focus_passes_on_hide",
       "hiding the focused button passes the focus on",
       {S(Op::SetFocus, 1), S(Op::SetVisible, 1, 0), S(Op::PressSpace, 0), S(Op::SetVisible, 1, 1),
        S(Op::PressTab, 0), S(Op::PressTab, 0)}},
      {"focus_passes_on_disable_and_free",
       "disabling and freeing the focused button pass the focus on",
       {S(Op::SetFocus, 0), S(Op::SetEnabled, 0, 0), S(Op::FreeControl, 1), S(Op::PressTab, 0),
        S(Op::SetEnabled, 0, 1), S(Op::PressTab, 0)}},
      {"tab_skips_labels_and_disabled",
       "Tab never stops on a label or a disabled button",
       {S(Op::PressTab, 0), S(Op::PressTab, 0), S(Op::PressTab, 0), S(Op::SetEnabled, 1, 0),
        S(Op::PressTab, 0), S(Op::PressTab, 0)}},
      {"access_keys",
       "a label's access key focuses the button after it; a button's presses it",
       {S(Op::SetFocus, 1), S(Op::PressAccessKey, 0, 0), S(Op::SetHandler, 0, H(Handler::ShowMessage)),
        S(Op::PressAccessKey, 0, 1), S(Op::Answer, 0, kFirst), S(Op::SetCaption, 2, 2),
        S(Op::PressAccessKey, 0, 0)}},
      {"release_own_button_then_use_it",
       "a handler releases its own button and changes its caption",
       {S(Op::SetHandler, 0, H(Handler::ReleaseItselfAndUseIt)), S(Op::Click, 0), S(Op::PressTab, 0),
        S(Op::PressSpace, 0)}},
      {"release_then_free",
       "a handler releases its button, then frees it",
       {S(Op::SetHandler, 1, H(Handler::ReleaseThenFreeItself)), S(Op::Click, 1), S(Op::PressTab, 0)}},
      {"free_itself",
       "a handler frees its own button",
       {S(Op::SetHandler, 0, H(Handler::FreeItself)), S(Op::Click, 0), S(Op::PressSpace, 0)}},
      {"message_then_release",
       "a handler shows a message, then releases its button",
       {S(Op::SetHandler, 0, H(Handler::MessageThenRelease)), S(Op::Click, 0), S(Op::Answer, 0, kFirst),
        S(Op::PressTab, 0)}},
      {"error_in_a_handler",
       "an error escaping a handler is shown, and the program goes on",
       {S(Op::SetHandler, 0, H(Handler::Throw)), S(Op::Click, 0), S(Op::Answer, 0, kFirst), S(Op::Click, 1)}},
      {"bye_after_closing",
       "a handler closes the main window and says bye: the message stays until answered",
       {S(Op::SetHandler, 0, H(Handler::CloseItsFormAndSayBye)), S(Op::Click, 0), S(Op::CloseBox, 0),
        S(Op::Click, 1), S(Op::Answer, 0, kFirst)}},
      {"release_main_form",
       "a handler releases the main form, which ends the program",
       {S(Op::SetHandler, 1, H(Handler::ReleaseItsForm)), S(Op::Click, 1)}},
      {"free_main_form", "freeing the main form ends the program", {S(Op::FreeForm, 0)}},
      {"terminate", "Terminate ends the program", {S(Op::PressTab, 0), S(Op::Terminate)}},
      {"terminate_from_handler",
       "a handler terminates the program",
       {S(Op::SetHandler, 0, H(Handler::TerminateProgram)), S(Op::Click, 0)}},
      {"end_of_session_with_message",
       "the session ends while a message is open",
       {S(Op::SetHandler, 0, H(Handler::ShowMessage)), S(Op::Click, 0), S(Op::EndSession)}},
      {"end_of_session", "the session ends", {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::EndSession)}},
      {"form_by_constructor",
       "a form made by its constructor, with a button added from code",
       {S(Op::CreateForm, 2), S(Op::AddControl, 9, kPutInForm), S(Op::SetBounds, 9, 0), S(Op::ShowForm, 2),
        S(Op::SetHandler, 9, H(Handler::ShowMessage)), S(Op::Click, 9), S(Op::Answer, 0, kFirst),
        S(Op::CloseBox, 2), S(Op::CloseBox, 0)}},
      {"added_after_showing",
       "a label and a button added to a shown window, the button first in tab order",
       {S(Op::AddControl, 3, kAsLabel | kPutInForm), S(Op::AddControl, 4, kPutInForm),
        S(Op::SetTabOrder, 4, 1), S(Op::PressTab, 0), S(Op::PressTab, 0), S(Op::SetBounds, 3, 2),
        S(Op::SetBounds, 4, 0)}},
      {"moved_between_forms",
       "the focused button moved to the second window and back",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::SetFocus, 1), S(Op::SetParent, 1, 1), S(Op::Click, 1),
        S(Op::SetParent, 1, kNoForm), S(Op::SetParent, 1, 0), S(Op::PressTab, 0)}},
      {"renamed_then_released",
       "a button renamed, then released",
       {S(Op::Rename, 1, 2), S(Op::ReleaseControl, 1), S(Op::Click, 0), S(Op::PressTab, 0)}},
      {"two_buttons_named_alike",
       "a second Button1 moved in from the second window takes the focus",
       {S(Op::CreateForm, 1), S(Op::SetParent, 5, 0), S(Op::SetFocus, 5), S(Op::SetVisible, 5, 0),
        S(Op::PressTab, 0)}},
      {"bounds",
       "a button past the window's edge, the window made small and large",
       {S(Op::SetBounds, 1, 2), S(Op::SetBounds, kForm1, 1), S(Op::SetBounds, kForm1, 5),
        S(Op::SetBounds, 0, 4), S(Op::SetBounds, 2, 3)}},
      {"fonts",
       "the window's font and the buttons' own, changed twice",
       {S(Op::SetFont, kForm1, 1), S(Op::SetFont, 0, 2), S(Op::SetFont, 1, 1), S(Op::SetFont, kForm1, 3),
        S(Op::SetFont, kForm1, 4), S(Op::SetFont, 2, 3)}},
      {"captions",
       "captions with access keys, ampersands, other scripts and too long to fit",
       {S(Op::SetCaption, 0, 1), S(Op::SetCaption, kForm1, 5), S(Op::SetCaption, 2, 3),
        S(Op::SetCaption, 1, 2), S(Op::SetCaption, 1, 4)}},
      {"disabled_form",
       "a disabled window takes no click and no close",
       {S(Op::SetHandler, 0, H(Handler::ShowMessage)), S(Op::SetEnabled, kForm1, 0), S(Op::Click, 0),
        S(Op::CloseBox, 0), S(Op::SetEnabled, kForm1, 1), S(Op::Click, 0), S(Op::Answer, 0, kFirst)}},
      {"second_form_shown_hidden_closed",
       "the second window shown, closed, hidden and released",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::CloseForm, 1), S(Op::ShowForm, 1), S(Op::HideForm, 1),
        S(Op::ReleaseForm, 1), S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::SetVisible, kForm2, 0)}},
      {"tab_order_swapped_then_hidden",
       "after two tab orders swap, hiding the focused passes on in the new order",
       {S(Op::SetTabOrder, 0, 3), S(Op::SetTabOrder, 1, 1), S(Op::SetFocus, 1), S(Op::SetVisible, 1, 0),
        S(Op::PressTab, 0)}},
      {"return_presses_the_focused",
       "Return presses the focused button",
       {S(Op::SetHandler, 1, H(Handler::ShowMessage)), S(Op::SetFocus, 1), S(Op::PressReturn, 0),
        S(Op::Answer, 0, kFirst), S(Op::PressReturn, 0), S(Op::Answer, 0, kLast)}},
      {"hide_and_disable_itself",
       "handlers hide and disable their own buttons",
       {S(Op::SetHandler, 0, H(Handler::HideItself)), S(Op::SetHandler, 1, H(Handler::DisableItself)),
        S(Op::Click, 0), S(Op::Click, 1), S(Op::PressTab, 0), S(Op::PressSpace, 0)}},
      {"label_shown_hidden_disabled",
       "a label hidden, shown, disabled, moved and clicked",
       {S(Op::SetVisible, 2, 0), S(Op::SetVisible, 2, 1), S(Op::SetEnabled, 2, 0), S(Op::Click, 2),
        S(Op::SetFocus, 2), S(Op::SetFont, 2, 2), S(Op::SetBounds, 2, 1)}},
      {"released_together",
       "in one callback: two buttons released, then one of them freed, then its form",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::ReleaseControl, 0), J(Op::ReleaseControl, 1),
        J(Op::FreeControl, 0), S(Op::PressTab, 0), S(Op::ReleaseForm, 1), J(Op::ReleaseControl, 5),
        S(Op::CreateForm, 1), S(Op::ShowForm, 1)}},
      {"third_form_controls",
       "the constructor's form with a label and a button, freed from code",
       {S(Op::CreateForm, 2), S(Op::AddControl, 9, kAsLabel | kPutInForm), S(Op::AddControl, 10, kPutInForm),
        S(Op::ShowForm, 2), S(Op::PressTab, 2), S(Op::SetCaption, kForm3, 1), S(Op::FreeForm, 2)}},
      {"show_again_brings_forward",
       "the main window shown again while shown comes to the front, over the second",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::ShowForm, 0)}},
      {"click_on_window_under_another",
       "a click on the main window's label where the third window covers it brings the main window forward",
       {S(Op::CreateForm, 2), S(Op::ShowForm, 2), S(Op::Click, 2)}},
      {"focus_passed_on_in_disabled_form",
       "the focused button disabled while its window is disabled: the focus is the next button's once "
       "enabled",
       {S(Op::SetEnabled, kForm1, 0), S(Op::SetEnabled, 0, 0), S(Op::SetEnabled, kForm1, 1),
        S(Op::PressTab, 0)}},
      {"access_key_focuses_its_button",
       "a button's access key pressed while another has the focus presses it and focuses it",
       {S(Op::PressTab, 0), S(Op::PressAccessKey, 0, 1), S(Op::PressTab, 0)}},
      {"main_window_brought_over_the_third",
       "the main window, which the third window covers in part, brought forward by a click on its label",
       {S(Op::CreateForm, 2), S(Op::SetParent, 0, 2), S(Op::SetHandler, 9, H(Handler::ReleaseItself)),
        S(Op::PressTab, 0), S(Op::ShowForm, 2), S(Op::Click, 0), S(Op::Click, 2), S(Op::PressTab, 2)}},
      {"active_window_hidden_over_a_disabled_one",
       "the active main window hidden while the second, the only other shown, is disabled",
       {S(Op::CreateForm, 1), S(Op::ShowForm, 1), S(Op::PressSpace, 0), S(Op::SetEnabled, kForm2, 0),
        S(Op::HideForm, 0)}},
      {"closed_over_a_disabled_main_window",
       "the second window closed by its close box while the main window is disabled",
       {S(Op::CreateForm, 1), S(Op::SetEnabled, kForm1, 0), S(Op::ShowForm, 1), S(Op::CloseBox, 1)}},
  };
  // A reference to the one list, not a copy: FindSequence returns the address of an entry, which
  // must outlast the call.
  return catalogue;
}

// Looks through the catalogue from the top and returns the first entry whose name matches in full,
// capitals included; null if there is none. A new entry therefore needs a name of its own, or it
// can't be reached by name. The name passed in must not be null. The result points into the
// catalogue, so the caller must not free it.
const NamedSequence* FindSequence(const char* name) {
  for (const NamedSequence& s : Catalogue()) {
    // The names are C strings, so == would compare addresses, and a name typed on a command line
    // would not be found.
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

// The catalogue is asked first, so a word that could be read both ways means the named sequence.
// Only a word that is no name goes on to be read as written-out steps.
bool StepsNamed(const std::string& word, std::vector<Step>& steps) {
  if (const NamedSequence* named = FindSequence(word.c_str())) {
    // Replaces whatever the caller's vector held with a copy, so the caller may shorten or change
    // the steps without touching the catalogue.
    steps = named->steps;
    return true;
  }
  // From here the result is the reader's alone: its answer tells the caller whether the word made
  // sense as steps.
  return ReadStepsWord(word, steps);
}

}  // namespace sequences
