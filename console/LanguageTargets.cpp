/*
 * Builds the console's table of language targets and reads each row's text from a language
 * document. ConsoleLanguageTargets hands out one table that is built on its first call and lives
 * until the program ends. A caller walks that table and passes each row to LanguageText, which
 * goes down from main to the element that the row's source names and uses the row's item as the
 * index into that element's list. LanguageMessageLines reads main/textlines separately and does
 * not use the table.
 */
#include "console/LanguageTargets.h"

#include "shared/LanguageDocument.h"

const std::vector<TLangTarget> &ConsoleLanguageTargets() {
    using S = TLangSource;
    // Built once, on the first call, and returned by reference. Item numbers that are absent here,
    // such as FileLine 5 and 7, BrowserLine 5 and PopupLine 6, are never read through this table.
    static const std::vector<TLangTarget> rows = {
        {S::FileCaption, 0, "Arquivos"},     {S::FileLine, 0, "Novo"},
        {S::FileLine, 1, "Abrir"},           {S::FileLine, 2, "Salvar"},
        {S::FileLine, 3, "SalvarComo"},      {S::FileLine, 4, "Fechar"},
        {S::FileLine, 6, "ArquivoPasta"},    {S::FileLine, 8, "Sair"},
        {S::BrowserCaption, 0, "Navegador"}, {S::BrowserLine, 0, "Anterior"},
        {S::BrowserLine, 1, "Proximo"},      {S::BrowserLine, 2, "Parar"},
        {S::BrowserLine, 3, "Atualizar"},    {S::BrowserLine, 4, "Home"},
        {S::BrowserLine, 6, "BrowserPanel"}, {S::BrowserLine, 7, "ImagesPanel"},
        {S::HelpCaption, 0, "Ajuda"},        {S::HelpLine, 0, "Ajuda_Item"},
        {S::HelpLine, 1, "Ajuda_Sobre"},     {S::MenuSetup, 0, "Configuracoes"},
        {S::MenuApply, 0, "AplicarImage"},   {S::MenuTheme, 0, "Temas"},
        {S::PopupLine, 0, "MoveUp"},         {S::PopupLine, 1, "MoveDown"},
        {S::PopupLine, 2, "ItemPreview"},    {S::PopupLine, 3, "ItemDelete"},
        {S::PopupLine, 4, "ListSort"},       {S::PopupLine, 5, "ImageApplly"},
        {S::PopupLine, 7, "ShareImage"},     {S::ToolbarHint, 0, "Nav_Back"},
        {S::ToolbarHint, 1, "Nav_Next"},     {S::ToolbarHint, 2, "Nav_Stop"},
        {S::ToolbarHint, 3, "Nav_Refresh"},  {S::ToolbarHint, 4, "Nav_Home"},
        {S::ToolbarHint, 5, "File_Open"},    {S::ToolbarHint, 6, "File_Close"},
        {S::ToolbarHint, 7, "File_Save"},    {S::ToolbarHint, 8, "File_New"},
        {S::ToolbarHint, 9, "Preview"},      {S::ToolbarHint, 10, "File_Frame"},
        {S::ToolbarHint, 11, "CfgSetUp"},    {S::ToolbarHint, 12, "AppExit"},
        {S::ToolbarHint, 13, "Nav_Go"},      {S::ToolbarHint, 14, "Nav_AddToList"},
        {S::ToolbarHint, 15, "Nav_Url"},
    };
    return rows;
}

std::string LanguageText(IXMLApplangType &document, const TLangTarget &row) {
    auto main = document.Get_Main();
    // Menu is fetched for every row, including PopupLine and ToolbarHint rows, which read from
    // main directly, so each row needs main/menu to be present.
    auto menu = main->Get_Menu();
    switch (row.source) {
    case TLangSource::FileCaption: return menu->Get_File()->Get_Caption();
    // For example, the row {FileLine, 4, "Fechar"} returns the text of item 4 of menu/file.
    case TLangSource::FileLine: return menu->Get_File()->Item(row.item)->Text();
    case TLangSource::BrowserCaption: return menu->Get_Browser()->Get_Caption();
    case TLangSource::BrowserLine: return menu->Get_Browser()->Item(row.item)->Text();
    case TLangSource::HelpCaption: return menu->Get_Help()->Get_Caption();
    case TLangSource::HelpLine: return menu->Get_Help()->Item(row.item)->Text();
    case TLangSource::MenuSetup: return menu->Get_Setup();
    case TLangSource::MenuApply: return menu->Get_Apply();
    case TLangSource::MenuTheme: return menu->Get_Theme();
    case TLangSource::PopupLine: return main->Get_Menupopup()->Item(row.item)->Text();
    case TLangSource::ToolbarHint: return main->Get_Toolbar_hint()->Item(row.item)->Text();
    }
    // Reached only when source holds a value outside the enumeration; the row then gets an empty
    // string.
    return {};
}

std::vector<std::string> LanguageMessageLines(IXMLApplangType &document, std::size_t maxLines) {
    // The result of Get_Textlines is dereferenced, and ItemTexts receives maxLines.
    return platform::ItemTexts(*document.Get_Main()->Get_Textlines(), maxLines);
}
