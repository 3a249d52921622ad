// The end-to-end tests' eyes on the Windows desktop: run under the same Wine
// server as the program under test, it reads what the screen shows.
//   flprotocol-probe windows [--process NAME.exe] [--hidden]
//       the top-level windows (visible ones, or all with --hidden), of one
//       program or of all, as a JSON array
//   flprotocol-probe wait CAPTION [--process NAME.exe] [--class CLASS] [--gone]
//                         [--timeout-ms N]
//       waits until a visible top-level window with exactly CAPTION (and of
//       the class CLASS) is there
//       (with --gone: until none is) and prints it (null for --gone); exit
//       code 1 when the time (60 s by default) runs out first
//   flprotocol-probe version FILE.exe
//       the file's version resource through GetFileVersionInfoA, as JSON
//   flprotocol-probe profile FILE SECTION KEY...
//       the keys as a program reads them through GetPrivateProfileStringA,
//       as a JSON object (null for a key that is absent)
//   flprotocol-probe registry KEY NAME
//       the string value NAME of HKEY_LOCAL_MACHINE\KEY as a program of the
//       probe's width reads it, asking for no view of the registry (a 32-bit
//       probe on 64-bit Windows is given the WOW6432Node key), as a JSON
//       string (null when the key or a string value is absent)
// Each window: its handle, program, class, caption, owner, style and extended
// style (the number and the flags by name), its frame and client area in
// screen pixels, its screen's work area and dots per inch, and each child in Z order (which
// is a dialog's tab order) with its class, text, id, style and place in its
// parent's client area. Texts are UTF-8. Exit code 2 for a usage error.
#include "platform/system/win32/Windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using nlohmann::ordered_json;

namespace {

std::string Utf8(const std::wstring& Text) {
    int Size = static_cast<int>(Text.size());
    int Bytes = WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Out.data(), Bytes, nullptr, nullptr);
    return Out;
}

// An argument, which comes in the ANSI code page.
std::wstring Wide(const std::string& Ansi) {
    int Size = static_cast<int>(Ansi.size());
    int Units = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), Size, nullptr, 0);
    std::wstring Out(static_cast<std::size_t>(Units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Ansi.data(), Size, Out.data(), Units);
    return Out;
}

// A window's text as it would give it itself: GetWindowText gives another
// program's control only the text it was made with, so WM_GETTEXT is sent,
// with a bound for a program that does not answer.
std::wstring WindowText(HWND Window) {
    constexpr UINT Bound = 5000; // milliseconds
    DWORD_PTR Length = 0;
    if (!SendMessageTimeoutW(Window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, Bound, &Length))
        return L"";
    std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (!SendMessageTimeoutW(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()),
                             SMTO_ABORTIFHUNG, Bound, &Copied))
        return L"";
    Text.resize(std::min<std::size_t>(Copied, Length));
    return Text;
}

std::string ClassOf(HWND Window) {
    wchar_t Class[256];
    return Utf8(std::wstring(Class, static_cast<std::size_t>(GetClassNameW(Window, Class, 256))));
}

// The file name of the program that owns Window, in lower case.
std::string ProgramOf(HWND Window) {
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    HANDLE Handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Process);
    if (Handle == nullptr)
        return "";
    wchar_t Path[MAX_PATH];
    DWORD Size = MAX_PATH;
    bool Known = QueryFullProcessImageNameW(Handle, 0, Path, &Size);
    CloseHandle(Handle);
    if (!Known)
        return "";
    std::wstring Name(Path, Size);
    std::size_t Slash = Name.find_last_of(L"\\/");
    if (Slash != std::wstring::npos)
        Name.erase(0, Slash + 1);
    CharLowerBuffW(Name.data(), static_cast<DWORD>(Name.size()));
    return Utf8(Name);
}

struct TFlag {
    DWORD Bits;
    const char* Name;
    DWORD Mask = 0; // the field the bits are a value of; 0: the bits alone
};

ordered_json Flags(DWORD Value, const std::vector<TFlag>& Known) {
    ordered_json Names = ordered_json::array();
    for (const TFlag& Flag : Known) {
        bool Set =
            Flag.Mask != 0 ? (Value & Flag.Mask) == Flag.Bits : (Value & Flag.Bits) == Flag.Bits;
        if (Set)
            Names.push_back(Flag.Name);
    }
    return Names;
}

const std::vector<TFlag> WindowStyles = {
    {WS_POPUP, "WS_POPUP"},
    {WS_CHILD, "WS_CHILD"},
    {WS_VISIBLE, "WS_VISIBLE"},
    {WS_DISABLED, "WS_DISABLED"},
    {WS_CAPTION, "WS_CAPTION"},
    {WS_BORDER, "WS_BORDER"},
    {WS_DLGFRAME, "WS_DLGFRAME"},
    {WS_SYSMENU, "WS_SYSMENU"},
    {WS_THICKFRAME, "WS_THICKFRAME"},
    {WS_MINIMIZEBOX, "WS_MINIMIZEBOX"},
    {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
    {DS_MODALFRAME, "DS_MODALFRAME"},
};
const std::vector<TFlag> ChildStyles = {
    {WS_VISIBLE, "WS_VISIBLE"}, {WS_DISABLED, "WS_DISABLED"}, {WS_BORDER, "WS_BORDER"},
    {WS_TABSTOP, "WS_TABSTOP"}, {WS_GROUP, "WS_GROUP"},
};
const std::vector<TFlag> ExStyles = {
    {WS_EX_TOPMOST, "WS_EX_TOPMOST"},       {WS_EX_DLGMODALFRAME, "WS_EX_DLGMODALFRAME"},
    {WS_EX_CLIENTEDGE, "WS_EX_CLIENTEDGE"}, {WS_EX_STATICEDGE, "WS_EX_STATICEDGE"},
    {WS_EX_WINDOWEDGE, "WS_EX_WINDOWEDGE"}, {WS_EX_TOOLWINDOW, "WS_EX_TOOLWINDOW"},
    {WS_EX_APPWINDOW, "WS_EX_APPWINDOW"},   {WS_EX_CONTROLPARENT, "WS_EX_CONTROLPARENT"},
};
// The styles of the controls' own classes, by the class's name.
const std::vector<TFlag> EditStyles = {
    {ES_READONLY, "ES_READONLY"},
    {ES_AUTOHSCROLL, "ES_AUTOHSCROLL"},
    {ES_MULTILINE, "ES_MULTILINE"},
    {ES_PASSWORD, "ES_PASSWORD"},
};
const std::vector<TFlag> ButtonStyles = {
    {BS_PUSHBUTTON, "BS_PUSHBUTTON", BS_TYPEMASK},
    {BS_DEFPUSHBUTTON, "BS_DEFPUSHBUTTON", BS_TYPEMASK},
    {BS_CHECKBOX, "BS_CHECKBOX", BS_TYPEMASK},
    {BS_AUTOCHECKBOX, "BS_AUTOCHECKBOX", BS_TYPEMASK},
    {BS_RADIOBUTTON, "BS_RADIOBUTTON", BS_TYPEMASK},
    {BS_GROUPBOX, "BS_GROUPBOX", BS_TYPEMASK},
};
const std::vector<TFlag> StaticStyles = {
    {SS_LEFT, "SS_LEFT", SS_TYPEMASK},   {SS_CENTER, "SS_CENTER", SS_TYPEMASK},
    {SS_RIGHT, "SS_RIGHT", SS_TYPEMASK}, {SS_ICON, "SS_ICON", SS_TYPEMASK},
    {SS_NOPREFIX, "SS_NOPREFIX"},
};

ordered_json Rect(const RECT& Area) {
    return {{"left", Area.left},
            {"top", Area.top},
            {"width", Area.right - Area.left},
            {"height", Area.bottom - Area.top}};
}

ordered_json Handle(HWND Window) {
    return static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(Window));
}

ordered_json Child(HWND Parent, HWND Window) {
    DWORD Style = static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE));
    DWORD ExStyle = static_cast<DWORD>(GetWindowLongW(Window, GWL_EXSTYLE));
    std::string Class = ClassOf(Window);
    ordered_json StyleNames = Flags(Style, ChildStyles);
    const std::vector<TFlag>* Own = nullptr;
    if (_stricmp(Class.c_str(), "Edit") == 0)
        Own = &EditStyles;
    else if (_stricmp(Class.c_str(), "Button") == 0)
        Own = &ButtonStyles;
    else if (_stricmp(Class.c_str(), "Static") == 0)
        Own = &StaticStyles;
    if (Own != nullptr)
        for (const auto& Name : Flags(Style, *Own))
            StyleNames.push_back(Name);
    RECT Place{};
    GetWindowRect(Window, &Place);
    MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&Place), 2);
    return {{"handle", Handle(Window)},
            {"class", Class},
            {"text", Utf8(WindowText(Window))},
            {"id", GetDlgCtrlID(Window)},
            {"style", StyleNames},
            {"style_bits", Style},
            {"exstyle", Flags(ExStyle, ExStyles)},
            {"rect", Rect(Place)}};
}

int ScreenDpi() {
    HDC Screen = GetDC(nullptr);
    int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi;
}

// The work area of the screen that shows most of Window.
RECT WorkArea(HWND Window) {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &Info);
    return Info.rcWork;
}

ordered_json Describe(HWND Window) {
    DWORD Style = static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE));
    DWORD ExStyle = static_cast<DWORD>(GetWindowLongW(Window, GWL_EXSTYLE));
    RECT Frame{}, Client{};
    GetWindowRect(Window, &Frame);
    GetClientRect(Window, &Client);
    MapWindowPoints(Window, HWND_DESKTOP, reinterpret_cast<POINT*>(&Client), 2);
    ordered_json Children = ordered_json::array();
    for (HWND Item = GetWindow(Window, GW_CHILD); Item != nullptr;
         Item = GetWindow(Item, GW_HWNDNEXT))
        Children.push_back(Child(Window, Item));
    HWND Owner = GetWindow(Window, GW_OWNER);
    return {{"handle", Handle(Window)},
            {"process", ProgramOf(Window)},
            {"class", ClassOf(Window)},
            {"caption", Utf8(WindowText(Window))},
            {"owner", Owner != nullptr ? Handle(Owner) : ordered_json()},
            {"visible", IsWindowVisible(Window) != FALSE},
            {"enabled", IsWindowEnabled(Window) != FALSE},
            {"style", Flags(Style, WindowStyles)},
            {"style_bits", Style},
            {"exstyle", Flags(ExStyle, ExStyles)},
            {"exstyle_bits", ExStyle},
            {"window", Rect(Frame)},
            {"client", Rect(Client)},
            {"work_area", Rect(WorkArea(Window))},
            {"dpi", ScreenDpi()},
            {"children", Children}};
}

struct TFilter {
    std::string Program; // lower case; empty: any
    bool Hidden = false;
    std::optional<std::wstring> Caption;
    std::string Class; // empty: any
};

struct TFound {
    const TFilter* Filter;
    std::vector<HWND> Windows;
};

BOOL CALLBACK Collect(HWND Window, LPARAM Param) {
    auto& Found = *reinterpret_cast<TFound*>(Param);
    const TFilter& Filter = *Found.Filter;
    if (!Filter.Hidden && !IsWindowVisible(Window))
        return TRUE;
    if (Filter.Caption && WindowText(Window) != *Filter.Caption)
        return TRUE;
    if (!Filter.Class.empty() && ClassOf(Window) != Filter.Class)
        return TRUE;
    if (!Filter.Program.empty() && ProgramOf(Window) != Filter.Program)
        return TRUE;
    Found.Windows.push_back(Window);
    return TRUE;
}

std::vector<HWND> TopLevel(const TFilter& Filter) {
    TFound Found{&Filter, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&Found));
    return Found.Windows;
}

void Print(const ordered_json& Value) {
    std::string Text = Value.dump();
    std::printf("%s\n", Text.c_str());
}

int Usage() {
    std::fprintf(stderr,
                 "usage: flprotocol-probe windows [--process NAME.exe] [--hidden]\n"
                 "       flprotocol-probe wait CAPTION [--process NAME.exe] [--class CLASS] "
                 "[--gone] [--timeout-ms N]\n"
                 "       flprotocol-probe version FILE.exe\n");
    return 2;
}

std::string Lower(std::string Text) {
    for (char& Letter : Text)
        if (Letter >= 'A' && Letter <= 'Z')
            Letter = static_cast<char>(Letter - 'A' + 'a');
    return Text;
}

int Windows(const TFilter& Filter) {
    ordered_json List = ordered_json::array();
    for (HWND Window : TopLevel(Filter))
        List.push_back(Describe(Window));
    Print(List);
    return 0;
}

// Looks every Poll milliseconds until the window comes (or goes) or the time
// runs out.
int Wait(const TFilter& Filter, bool Gone, long TimeoutMs) {
    constexpr DWORD Poll = 20;
    auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        std::vector<HWND> Found = TopLevel(Filter);
        if (Gone && Found.empty()) {
            Print(nullptr);
            return 0;
        }
        if (!Gone && !Found.empty()) {
            Print(Describe(Found.front()));
            return 0;
        }
        if (std::chrono::steady_clock::now() > End) {
            std::fprintf(stderr, "flprotocol-probe: timed out after %ld ms\n", TimeoutMs);
            return 1;
        }
        Sleep(Poll);
    }
}

std::string VersionText(const std::vector<char>& Data, const std::string& Path) {
    char* Value = nullptr;
    UINT Size = 0;
    if (!VerQueryValueA(Data.data(), Path.c_str(), reinterpret_cast<void**>(&Value), &Size) ||
        Value == nullptr)
        return "";
    return std::string(Value, std::strlen(Value));
}

std::string Dotted(DWORD High, DWORD Low) {
    return std::to_string(HIWORD(High)) + "." + std::to_string(LOWORD(High)) + "." +
           std::to_string(HIWORD(Low)) + "." + std::to_string(LOWORD(Low));
}

int Version(const char* File) {
    DWORD Ignored = 0;
    DWORD Size = GetFileVersionInfoSizeA(File, &Ignored);
    if (Size == 0) {
        std::fprintf(stderr, "flprotocol-probe: %s has no version resource (error %lu)\n", File,
                     GetLastError());
        return 1;
    }
    std::vector<char> Data(Size);
    if (!GetFileVersionInfoA(File, 0, Size, Data.data())) {
        std::fprintf(stderr, "flprotocol-probe: GetFileVersionInfoA failed (error %lu)\n",
                     GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT FixedSize = 0;
    ordered_json Out;
    if (VerQueryValueA(Data.data(), "\\", reinterpret_cast<void**>(&Fixed), &FixedSize) &&
        Fixed != nullptr) {
        Out["file_version"] = Dotted(Fixed->dwFileVersionMS, Fixed->dwFileVersionLS);
        Out["product_version"] = Dotted(Fixed->dwProductVersionMS, Fixed->dwProductVersionLS);
    }
    struct TTranslation {
        WORD Language, CodePage;
    };
    TTranslation* Translations = nullptr;
    UINT TranslationsSize = 0;
    ordered_json Tables = ordered_json::object();
    if (VerQueryValueA(Data.data(), "\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&Translations), &TranslationsSize))
        for (UINT Index = 0; Index < TranslationsSize / sizeof(TTranslation); ++Index) {
            char Block[16];
            std::snprintf(Block, sizeof Block, "%04x%04x", Translations[Index].Language,
                          Translations[Index].CodePage);
            ordered_json Strings = ordered_json::object();
            for (const char* Name :
                 {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                  "OriginalFilename", "ProductName", "ProductVersion"})
                Strings[Name] =
                    VersionText(Data, std::string("\\StringFileInfo\\") + Block + "\\" + Name);
            Tables[Block] = Strings;
        }
    Out["strings"] = Tables;
    Print(Out);
    return 0;
}

int Profile(int Count, char** Arguments) {
    // A default that no value of the file can be, to tell an absent key.
    const char* Absent = "\x01";
    ordered_json Keys = ordered_json::object();
    for (int Index = 4; Index < Count; ++Index) {
        char Value[4096];
        DWORD Length = GetPrivateProfileStringA(Arguments[3], Arguments[Index], Absent, Value,
                                                sizeof Value, Arguments[2]);
        std::string Text(Value, Length);
        if (Text == Absent)
            Keys[Arguments[Index]] = nullptr;
        else
            Keys[Arguments[Index]] = Utf8(Wide(Text));
    }
    Print(Keys);
    return 0;
}

int Registry(const char* Key, const char* Name) {
    ordered_json Out = nullptr;
    HKEY Handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Key, 0, KEY_QUERY_VALUE, &Handle) == ERROR_SUCCESS) {
        char Value[4096];
        DWORD Type = 0;
        DWORD Size = sizeof Value;
        if (RegQueryValueExA(Handle, Name, nullptr, &Type, reinterpret_cast<BYTE*>(Value), &Size) ==
                ERROR_SUCCESS &&
            Type == REG_SZ)
            Out = Utf8(Wide(std::string(Value, strnlen(Value, Size))));
        RegCloseKey(Handle);
    }
    Print(Out);
    return 0;
}

} // namespace

int main(int Count, char** Arguments) {
    if (Count < 2)
        return Usage();
    std::string Command = Arguments[1];
    if (Command == "version")
        return Count == 3 ? Version(Arguments[2]) : Usage();
    if (Command == "profile")
        return Count >= 5 ? Profile(Count, Arguments) : Usage();
    if (Command == "registry")
        return Count == 4 ? Registry(Arguments[2], Arguments[3]) : Usage();
    TFilter Filter;
    bool Gone = false;
    long TimeoutMs = 60000;
    int Next = 2;
    if (Command == "wait") {
        if (Count < 3)
            return Usage();
        Filter.Caption = Wide(Arguments[2]);
        Next = 3;
    } else if (Command != "windows") {
        return Usage();
    }
    for (int Index = Next; Index < Count; ++Index) {
        std::string Option = Arguments[Index];
        if (Option == "--process" && Index + 1 < Count)
            Filter.Program = Lower(Arguments[++Index]);
        else if (Option == "--class" && Index + 1 < Count && Command == "wait")
            Filter.Class = Arguments[++Index];
        else if (Option == "--hidden" && Command == "windows")
            Filter.Hidden = true;
        else if (Option == "--gone" && Command == "wait")
            Gone = true;
        else if (Option == "--timeout-ms" && Index + 1 < Count && Command == "wait")
            TimeoutMs = std::atol(Arguments[++Index]);
        else
            return Usage();
    }
    return Command == "wait" ? Wait(Filter, Gone, TimeoutMs) : Windows(Filter);
}
