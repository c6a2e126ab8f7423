#include "framework/win32/DialogTemplateEx.h"

#include "framework/win32/WideText.h"
#include "framework/win32/WinApi.h"
#include "res/DialogTemplate.h"
#include "res/resource.h"

#include <cstring>
#include <string_view>

namespace pelmora {

namespace {

// Predefined window classes, by their atoms.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

// Writes the template's fields in order, with the alignment each needs.
class TemplateWriter {
public:
    void Word(WORD value) { Append(&value, sizeof value); }
    void Dword(DWORD value) { Append(&value, sizeof value); }
    void Short(short value) { Append(&value, sizeof value); }
    void Byte(BYTE value) { Append(&value, sizeof value); }
    // A text of the templates (UTF-8) as UTF-16 with its terminator.
    void Text(std::string_view text) {
        for (const wchar_t c : WideFromUtf8(text)) {
            Word(static_cast<WORD>(c));
        }
        Word(0);
    }
    // 0xFFFF and an ordinal, in place of a class name or a resource name.
    void Ordinal(WORD ordinal) {
        Word(0xFFFF);
        Word(ordinal);
    }
    void AlignDword() {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    std::vector<std::uint32_t> Finish() {
        AlignDword();
        std::vector<std::uint32_t> words(m_bytes.size() / 4);
        std::memcpy(words.data(), m_bytes.data(), m_bytes.size());
        return words;
    }

private:
    void Append(const void *data, std::size_t size) {
        const auto *bytes = static_cast<const unsigned char *>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }

    std::vector<unsigned char> m_bytes;
};

struct ControlClass {
    WORD atom;
    DWORD style;
};

// The window class and the class styles of a kind of control. Static texts and the default
// push button begin a group, as in the resource.
ControlClass ClassOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::StaticLeft:
        return {kStaticClass, SS_LEFT | WS_GROUP};
    case ControlKind::StaticCenter:
        return {kStaticClass, SS_CENTER | WS_GROUP};
    case ControlKind::Icon:
        return {kStaticClass, SS_ICON};
    case ControlKind::DropDownList:
        return {kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL};
    case ControlKind::PushButton:
        return {kButtonClass, BS_PUSHBUTTON};
    case ControlKind::DefPushButton:
        return {kButtonClass, BS_DEFPUSHBUTTON | WS_GROUP};
    case ControlKind::ReadOnlyText:
        return {kEditClass, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                WS_VSCROLL | WS_HSCROLL | WS_BORDER};
    }
    return {kStaticClass, 0};
}

} // namespace

std::vector<std::uint32_t> BuildDialogTemplateEx(const DialogTemplate &dialogTemplate) {
    TemplateWriter out;
    out.Word(1);      // dlgVer
    out.Word(0xFFFF); // signature of the extended template
    out.Dword(0);     // help id
    out.Dword(dialogTemplate.exStyle);
    out.Dword(dialogTemplate.style);
    out.Word(static_cast<WORD>(dialogTemplate.controls.size()));
    out.Short(0); // position 0, 0: the framework centres the dialog
    out.Short(0);
    out.Short(static_cast<short>(dialogTemplate.cx));
    out.Short(static_cast<short>(dialogTemplate.cy));
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.Text(dialogTemplate.caption);
    out.Word(kDialogFontPoints);
    out.Word(FW_NORMAL);
    out.Byte(FALSE); // not italic
    out.Byte(DEFAULT_CHARSET);
    out.Text(kDialogFontName);

    for (const ControlTemplate &control : dialogTemplate.controls) {
        out.AlignDword();
        const ControlClass controlClass = ClassOf(control.kind);
        DWORD style = WS_CHILD | controlClass.style;
        if (control.visible) {
            style |= WS_VISIBLE;
        }
        if (control.tabStop) {
            style |= WS_TABSTOP;
        }
        out.Dword(0); // help id
        out.Dword(0); // extended style
        out.Dword(style);
        out.Short(static_cast<short>(control.x));
        out.Short(static_cast<short>(control.y));
        out.Short(static_cast<short>(control.cx));
        out.Short(static_cast<short>(control.cy));
        out.Dword(static_cast<DWORD>(control.id));
        out.Ordinal(controlClass.atom);
        if (control.kind == ControlKind::Icon) {
            out.Ordinal(IDR_MAINFRAME);
        } else {
            out.Text(control.text);
        }
        out.Word(0); // no creation data
    }
    return out.Finish();
}

} // namespace pelmora
