// Fuzzes the registry file reader: arbitrary file bytes, a key path and a
// value name. Nothing may crash, hang, leak or grow out of proportion.
#include "platform/registry/RegistryFile.h"
#include "platform/text/CodePage.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FuzzedDataProvider Provider(Data, Size);
    bool WithHeader = Provider.ConsumeBool();
    std::string Path = Provider.ConsumeRandomLengthString(64);
    std::string Name = Provider.ConsumeRandomLengthString(32);
    std::string Text = Provider.ConsumeRemainingBytesAsString();
    if (WithHeader)
        Text = "WINE REGISTRY Version 2\n" + Text;

    std::optional<TRegistryFile> File = TRegistryFile::FromText(std::move(Text));
    if (!File)
        return 0;
    std::vector<std::u16string> Parts = SplitRegistryPath(AnsiToUtf16(Path));
    std::optional<std::vector<TRegValueText>> Values = File->FindKey(Parts);
    if (!Values)
        return 0;
    std::u16string Wanted = AnsiToUtf16(Name);
    for (const TRegValueText& Value : *Values) {
        std::optional<TRegValueData> Decoded = DecodeRegValue(Value);
        if (Decoded && SameTextUtf16(Value.Name, Wanted))
            Utf16ToAnsi(Decoded->Text);
    }
    return 0;
}
