#include "output/compiled_macro.h"

#include <algorithm>
#include <string>

#include "codegen/code_buffer.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/files.h"
#include "output/burn_in.h"
#include "output/debug_info.h"
#include "output/editor_contract.h"
#include "ui/config_area.h"
#include "ui/key_tables.h"
#include "ui/text_packing.h"

namespace kc32 {

namespace {

void put_u16(std::uint8_t* at, int value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

void append_u16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A section offset is a 16-bit value; the file holds it widened to 32 bits with its sign.
std::uint32_t widened_offset(int offset) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(offset & 0xFFFF)));
}

// The image position of a special Symbol, -1 when it was never placed.
std::int32_t special_position(const Symbol* s) { return s ? s->address : -1; }


// The further dollar lines, packed into DollarTable.
std::vector<std::uint8_t> pack_dollar_table(const Compilation& c) {
    return pack_text_lines(c.driver.dollar_list).bytes;
}

// The header records the size of the dollar area in 16 bits.
constexpr std::size_t kMaxDollarArea = 0xFFFF;

// Writes `bytes` to the macro file; a failure has been reported (and normally ended the run).
bool write_bytes(Compilation& c, int slot, std::span<const std::uint8_t> bytes) {
    return write_file(c, bytes.size(), bytes.data(), slot);
}

// What the stand-alone form and, later, the user-interface form write after their head.
struct MacroBody {
    std::span<const std::uint8_t> dollar_text;
    std::vector<std::uint8_t> dollar_table;
    std::span<const std::uint8_t> tables;
    std::span<const std::uint8_t> publics;
    std::span<const std::uint8_t> code;
};

// The stand-alone form: header, dollar area, sections 0 to 2.
bool write_standalone_form(Compilation& c, int slot, const std::array<std::int32_t, 4>& specials,
                           const std::array<SectionEntry, 4>& sections, const MacroBody& body) {
    std::array<std::uint8_t, kMacroHeaderSize> header =
        macro_header(specials, sections, static_cast<int>(body.dollar_text.size()),
                     static_cast<int>(body.dollar_table.size()));
    return write_bytes(c, slot, header) && write_bytes(c, slot, body.dollar_text) &&
           write_bytes(c, slot, body.dollar_table) && write_bytes(c, slot, body.tables) &&
           write_bytes(c, slot, body.publics) && write_bytes(c, slot, body.code);
}

// The user-interface form: the configuration area (kind byte 1) in place of the header, then
// the dollar area, section 0 and section 2. The publics list is not written, although the
// area's section table counts it.
bool write_interface_form(Compilation& c, int slot, const MacroBody& body) {
    AreaBytes& area = c.config.area;
    area[kAreaKindAt] = kAreaKindFile;
    return write_bytes(c, slot, area) && write_bytes(c, slot, body.dollar_text) &&
           write_bytes(c, slot, body.dollar_table) && write_bytes(c, slot, body.tables) &&
           write_bytes(c, slot, body.code);
}

}  // namespace

void add_public_entry(Compilation& c, std::string_view name, int position, std::uint8_t kind) {
    // Identifiers are far shorter; the clamp only keeps the one-byte length field truthful.
    name = name.substr(0, 255);
    PublicsList& list = c.publics;
    int entry_size = kPublicEntryFixed + static_cast<int>(name.size());
    if (list.size() + entry_size >= kPublicsLimit) {
        report_msg_general(c, Msg::TooManyPublics);
        return;  // only reached when fatal reports return
    }
    std::vector<std::uint8_t>& b = list.bytes;
    append_u16(b, entry_size - 2);
    append_u16(b, position);
    b.push_back(kind);
    b.insert(b.end(), 8, 0);
    b.push_back(static_cast<std::uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    ++list.count;
    put_u16(b.data(), list.size());
    put_u16(b.data() + 2, list.count);
}

void build_publics(Compilation& c) {
    if (c.options.bound_output) return;
    if (c.driver.code_produced) add_public_entry(c, kMainEntryName, special_position(c.symbols.main), kPublicMain);
    // Only the public names are put in order: most of a program's names are not.
    std::vector<Symbol*> publics;
    for (Symbol* s : c.symbols.global.in_order)
        if ((s->flags & SYM_PUBLIC) != 0 && s != c.symbols.main) publics.push_back(s);
    sort_by_name(publics);
    for (const Symbol* s : publics) {
        add_public_entry(c, s->name, s->address, (s->flags & SYM_PROTECTED) ? kPublicProtected : kPublicPlain);
    }
}

std::array<SectionEntry, 4> section_table(int tables_size, int publics_size, int code_size) {
    return {{{tables_size, 0},
             {publics_size, tables_size},
             {code_size, tables_size + publics_size},
             {0, 0}}};
}

std::array<std::uint8_t, kMacroHeaderSize> macro_header(const std::array<std::int32_t, 4>& specials,
                                                        const std::array<SectionEntry, 4>& sections,
                                                        int dollar_text_size, int dollar_table_size) {
    std::array<std::uint8_t, kMacroHeaderSize> h{};
    std::copy(editor::kAreaSignature.begin(), editor::kAreaSignature.end(), h.begin());
    put_u16(&h[7], editor::kAreaVersion);
    h[9] = 0;  // a compiled macro
    for (std::size_t i = 0; i < specials.size(); ++i)
        put_u32(&h[10 + 4 * i], static_cast<std::uint32_t>(specials[i]));
    for (std::size_t i = 0; i < 3; ++i) {
        put_u16(&h[26 + 6 * i], sections[i].size);
        put_u32(&h[28 + 6 * i], widened_offset(sections[i].offset));
    }
    put_u16(&h[44], dollar_text_size + dollar_table_size);
    put_u32(&h[46], static_cast<std::uint32_t>(dollar_text_size));
    return h;
}

void fill_area_header(Compilation& c, const std::array<std::int32_t, 4>& specials,
                      const std::array<SectionEntry, 4>& sections) {
    AreaBytes& area = c.config.area;
    for (std::size_t i = 0; i < specials.size(); ++i)
        put_area_u32(area, kAreaSpecialsAt + 4 * static_cast<int>(i), static_cast<std::uint32_t>(specials[i]));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int at = kAreaSectionsAt + 6 * static_cast<int>(i);
        put_area_u16(area, at, sections[i].size);
        put_area_u32(area, at + 2, static_cast<std::uint32_t>(sections[i].offset & 0xFFFF));
    }
    put_area_u32(area, kAreaKeyAssignmentsAt, static_cast<std::uint32_t>(c.config.key_assignments_at));
    put_area_u32(area, kAreaPromptKeysAt, static_cast<std::uint32_t>(c.keys.prompt_keys_offset));
}

void write_compiled_macro(Compilation& c) {
    if (c.diag.error_count > 0) return;

    const Symbols& sy = c.symbols;
    std::array<std::int32_t, 4> specials = {special_position(sy.main), special_position(sy.when_loaded),
                                            special_position(sy.when_purged), special_position(sy.main_menu)};
    MacroBody body;
    body.dollar_text = {reinterpret_cast<const std::uint8_t*>(c.driver.dollar_text.data()),
                        c.driver.dollar_text.size()};
    body.tables = tables_section(c);
    body.publics = c.publics.bytes;
    body.code = code_image(c.code);
    std::array<SectionEntry, 4> sections = section_table(static_cast<int>(body.tables.size()), c.publics.size(),
                                                         static_cast<int>(body.code.size()));
    fill_area_header(c, specials, sections);

    // With -b (and -s) the same material goes into the editor's executable or into separate
    // files instead.
    if (c.options.burn_in) {
        write_interface(c, InterfaceParts{body.tables, body.publics, body.code});
        return;
    }

    // A dollar area larger than its 16-bit size in the header would be misread; nothing is
    // written then.
    body.dollar_table = pack_dollar_table(c);
    if (!c.config.config_present && body.dollar_text.size() + body.dollar_table.size() > kMaxDollarArea) {
        report_msg_here(c, Msg::MacroTooLong);
        return;
    }

    // Every source file has been read to its end and closed by now; one still open (an
    // included file) is a fault of the compiler. Output files such as the map file may be open.
    const SourceState& source = c.files.source;
    if (source.slot >= 0 && source.slot < kFileSlots && c.files.table[static_cast<std::size_t>(source.slot)].open) {
        report_internal(c, message_entry(Msg::TooManyFiles).text);
        return;
    }

    // The name was completed once, after the source was opened. Completing it again would
    // take a directory of that name for the place to write into.
    Options& o = c.options;
    int slot = open_file(c, kOpenWrite, o.macro_name, true);
    if (slot < 0) return;
    print_line_after_pending(c, format_message("Writing output to file '%s'", {o.macro_name}));

    const bool written = c.config.config_present ? write_interface_form(c, slot, body)
                                                 : write_standalone_form(c, slot, specials, sections, body);
    if (!written) return;
    // With -v the debugger information follows section 2; the header does not record it.
    if (o.debug_info && !write_debug_info(c, slot)) return;

    keep_file(c, slot);
    // Only now does a file under the macro name hold this run's output; shutdown removes an
    // outdated one while this is not set.
    if (!c.files.table[static_cast<std::size_t>(slot)].delete_on_close) c.driver.macro_opened = true;
}

}  // namespace kc32
