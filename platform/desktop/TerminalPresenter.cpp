// The terminal presenter: key decoding, the keys' effects on a form, and drawing on a terminal.
#include "platform/desktop/TerminalPresenter.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/desktop/FormText.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/Exceptions.h"

namespace desktop {
namespace {

size_t Utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Puts a terminal into character mode (no line editing, no echo) for its lifetime.
class TCharacterMode {
 public:
  explicit TCharacterMode(int fd) : FFd(fd), FActive(tcgetattr(fd, &FSaved) == 0) {
    if (FActive) {
      termios raw = FSaved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(FFd, TCSANOW, &raw);
    }
  }
  ~TCharacterMode() {
    if (FActive) {
      tcsetattr(FFd, TCSANOW, &FSaved);
    }
  }
  TCharacterMode(const TCharacterMode&) = delete;
  TCharacterMode& operator=(const TCharacterMode&) = delete;

 private:
  int FFd;
  termios FSaved{};
  bool FActive;
};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw rtl::Exception(std::string("Cannot draw on the terminal: ") + std::strerror(errno));
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// One byte of `fd`, or nothing at its end; `wait` bounds, in milliseconds, how long it may take.
std::optional<char> ReadByte(int fd, int wait = -1) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, wait);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled == 0) {
      return std::nullopt;
    }
    char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got == 1 ? std::optional<char>(byte) : std::nullopt;
  }
}

// The bytes of the next key, or nothing when the input has ended. Only one key is read, so what
// was typed ahead of a form closing stays in the terminal for whatever reads it next.
std::optional<std::string> ReadOneKey(int fd) {
  const std::optional<char> lead = ReadByte(fd);
  if (!lead) {
    return std::nullopt;
  }
  std::string bytes(1, *lead);
  if (*lead == 0x1B) {
    // A terminal sends a sequence at once; Esc alone has nothing behind it.
    constexpr int kSequenceWait = 50;
    const std::optional<char> kind = ReadByte(fd, kSequenceWait);
    if (kind) {
      bytes += *kind;
    }
    if (kind == '[' || kind == 'O') {
      while (const std::optional<char> next = ReadByte(fd, kSequenceWait)) {
        bytes += *next;
        if (*next >= '@' && *next <= '~') {
          break;
        }
      }
    }
    return bytes;
  }
  for (size_t more = Utf8Length(static_cast<unsigned char>(*lead)) - 1; more > 0; --more) {
    const std::optional<char> next = ReadByte(fd);
    if (!next) {
      break;
    }
    bytes += *next;
  }
  return bytes;
}

void MoveInTree(TTreeView& tree, TKey key) {
  const std::vector<TTreeNode*> rows = tree.VisibleNodes();
  TTreeNode* selected = tree.GetSelected();
  if (key == TKey::Right || key == TKey::Left) {
    if (selected != nullptr) {
      selected->SetExpanded(key == TKey::Right);
    }
    return;
  }
  size_t at = 0;
  while (at < rows.size() && rows[at] != selected) {
    ++at;
  }
  if (at == rows.size()) {
    tree.SetSelected(rows.front());
  } else if (key == TKey::Down && at + 1 < rows.size()) {
    tree.SetSelected(rows[at + 1]);
  } else if (key == TKey::Up && at > 0) {
    tree.SetSelected(rows[at - 1]);
  }
}

void Move(TControl& control, TKey key) {
  if (auto* radio = dynamic_cast<TRadioGroup*>(&control)) {
    const int count = radio->GetItems()->Count();
    const int step = key == TKey::Down ? 1 : key == TKey::Up ? -1 : 0;
    if (step != 0) {
      radio->Choose(((radio->GetItemIndex() < 0 ? (step > 0 ? -1 : 0) : radio->GetItemIndex()) +
                     step + count) %
                    count);
    }
  } else if (auto* tree = dynamic_cast<TTreeView*>(&control)) {
    MoveInTree(*tree, key);
  }
}

void Activate(TForm& form, TControl& control) {
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    button->Click();
  } else if (auto* link = dynamic_cast<TLinkLabel*>(&control)) {
    link->Click();
  } else if (TButton* fallback = form.DefaultButton()) {
    fallback->Click();
  }
}

void Edit(TControl& control, const TKeyPress& key) {
  auto* edit = dynamic_cast<TEdit*>(&control);
  if (edit == nullptr) {
    return;
  }
  std::string text = edit->GetText();
  if (key.Key == TKey::Character) {
    text += key.Text;
  } else if (!text.empty()) {
    // Back over the last UTF-8 character: its continuation bytes, then its lead.
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;
    }
    text.erase(end);
  }
  edit->SetText(std::move(text));
}

int InitialFocus(const TForm& form, const std::vector<TControl*>& order) {
  const TButton* button = form.DefaultButton();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == button) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace

std::vector<TKeyPress> DecodeKeys(std::string_view bytes) {
  std::vector<TKeyPress> keys;
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c == 0x1B && bytes.size() >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
      static constexpr struct {
        char Final;
        TKey Key;
      } kArrows[] = {{'A', TKey::Up},
                     {'B', TKey::Down},
                     {'C', TKey::Right},
                     {'D', TKey::Left},
                     {'Z', TKey::BackTab}};
      // A control sequence runs to its final byte, from '@' to '~'.
      size_t end = 2;
      while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) {
        ++end;
      }
      for (const auto& arrow : kArrows) {
        if (end == 2 && end < bytes.size() && bytes[end] == arrow.Final) {
          keys.push_back({arrow.Key, {}});
        }
      }
      bytes.remove_prefix(std::min(end + 1, bytes.size()));
      continue;
    }
    size_t length = 1;
    if (c == '\t') {
      keys.push_back({TKey::Tab, {}});
    } else if (c == '\r' || c == '\n') {
      keys.push_back({TKey::Enter, {}});
    } else if (c == 0x1B) {
      keys.push_back({TKey::Escape, {}});
    } else if (c == 0x7F || c == 0x08) {
      keys.push_back({TKey::Backspace, {}});
    } else if (c >= 0x20) {
      length = std::min(Utf8Length(c), bytes.size());
      keys.push_back({TKey::Character, std::string(bytes.substr(0, length))});
    }
    bytes.remove_prefix(length);
  }
  return keys;
}

std::vector<TControl*> FocusOrder(const TForm& form) {
  std::vector<TControl*> order;
  for (TControl* control : form.Controls()) {
    if (control->CanFocus()) {
      order.push_back(control);
    }
  }
  return order;
}

int ApplyKey(TForm& form, int focus, const TKeyPress& key) {
  const std::vector<TControl*> order = FocusOrder(form);
  if (key.Key == TKey::Escape) {
    if (TButton* cancel = form.CancelButton()) {
      cancel->Click();
    } else {
      form.SetModalResult(mrCancel);
    }
    return focus;
  }
  if (order.empty()) {
    return 0;
  }
  const int count = static_cast<int>(order.size());
  focus = ((focus % count) + count) % count;
  TControl& control = *order[static_cast<size_t>(focus)];
  switch (key.Key) {
    case TKey::Tab:
      return (focus + 1) % count;
    case TKey::BackTab:
      return (focus + count - 1) % count;
    case TKey::Enter:
      Activate(form, control);
      break;
    case TKey::Up:
    case TKey::Down:
    case TKey::Left:
    case TKey::Right:
      Move(control, key.Key);
      break;
    case TKey::Character:
    case TKey::Backspace:
      Edit(control, key);
      break;
    case TKey::Escape:
      break;
  }
  // What the key did may have made a control before this one take input or stop taking it; the
  // keyboard stays on the control, not on its old position.
  const std::vector<TControl*> after = FocusOrder(form);
  const auto kept = std::find(after.begin(), after.end(), &control);
  return kept != after.end() ? static_cast<int>(kept - after.begin()) : focus;
}

TTerminalPresenter::TTerminalPresenter(int input, int output) : FInput(input), FOutput(output) {}

void TTerminalPresenter::Show(TForm& form, bool first) {
  if (first) {
    FShown.push_back({&form, InitialFocus(form, FocusOrder(form))});
  }
  Draw(form);
}

int& TTerminalPresenter::FocusOf(const TForm& form) {
  while (!FShown.empty() && FShown.back().Form != &form) {
    FShown.pop_back();
  }
  if (FShown.empty()) {
    FShown.push_back({&form, InitialFocus(form, FocusOrder(form))});
  }
  return FShown.back().Focus;
}

void TTerminalPresenter::Closed(const TForm& form) {
  FocusOf(form);
  FShown.pop_back();
}

int TTerminalPresenter::DrawingColumns() const {
  constexpr int kOffATerminal = 80;
  winsize size{};
  const int width = ioctl(FOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0
                        ? static_cast<int>(size.ws_col)
                        : kOffATerminal;
  return std::max(1, width - 2);
}

void TTerminalPresenter::Draw(const TForm& form) {
  const std::vector<TControl*> order = FocusOrder(form);
  const int focus = FocusOf(form);
  const TControl* focused =
      order.empty() ? nullptr : order[static_cast<size_t>(focus) % order.size()];
  std::string screen = "\x1b[H\x1b[2J";
  const TDrawingStyle style = isatty(FOutput) == 1 ? TDrawingStyle::Terminal : TDrawingStyle::Plain;
  for (const std::string& line : DrawForm(form, focused, DrawingColumns(), style)) {
    screen += line + "\r\n";
  }
  screen += "Tab: next  Enter: press  Esc: close\r\n";
  WriteAll(FOutput, screen);
}

TKeyPress TTerminalPresenter::NextKey(const TForm& form) {
  const TCharacterMode mode(FInput);
  for (;;) {
    const std::optional<std::string> bytes = ReadOneKey(FInput);
    if (!bytes) {
      throw rtl::Exception("The terminal closed while the form \"" + form.GetCaption() +
                           "\" was shown");
    }
    if (const std::vector<TKeyPress> keys = DecodeKeys(*bytes); !keys.empty()) {
      return keys.front();
    }
  }
}

void TTerminalPresenter::DeliverInput(TForm& form) {
  try {
    const TKeyPress key = NextKey(form);
    // A click may show a dialog, which pushes a focus of its own above this form's.
    const int focus = ApplyKey(form, FocusOf(form), key);
    FocusOf(form) = focus;
    if (form.GetModalResult() != mrNone) {
      Closed(form);
    }
  } catch (...) {
    Closed(form);  // ShowModal ends with the error
    throw;
  }
}

}  // namespace desktop
