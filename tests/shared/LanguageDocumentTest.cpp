/*
 * Tests LoadLanguageDocument, which opens a language file and returns typed accessors for its
 * groups, labelled elements and line lists. Non-UTF-8 fixtures must come back as UTF-8 text.
 * Elements with the same name under different parents get different accessor types. Parts missing
 * from the file read as empty strings or empty lists, and reading never writes the file. A
 * document with another root raises EIntfCastError, and a missing file raises EDOMParseError.
 */
#include "shared/LanguageDocument.h"

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

// Unlike the image set helper, this one falls back to the current folder when MURALTO_FIXTURES is
// unset.
std::string Fixture(const std::string &name) {
    const char *fixtures = std::getenv("MURALTO_FIXTURES");
    return std::string(fixtures ? fixtures : ".") + "/" + name;
}

// Collects each node's text in order, by index from zero up to Count.
std::vector<std::string> Items(const std::shared_ptr<platform::IXMLNodeCollection> &list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i)
        items.push_back(list->Item(i)->Text());
    return items;
}

} // namespace

TEST(LanguageDocument, Windows1252FileReadsAsUtf8) {
    auto lang = LoadLanguageDocument(Fixture("lang_cp1252.xml"));
    auto main = lang->Get_Main();
    EXPECT_EQ(main->Get_Caption(), "Muralto \u2013 Console");
    // The expected lines include the euro sign, curly quotes, the per mille sign and daggers,
    // which Latin-1 lacks, so the loader has to map those bytes and not pass them through as
    // single code points.
    EXPECT_EQ(Items(main->Get_Textlines()),
              (std::vector<std::string>{"Ol\u00e1, \u201cmundo\u201d", "Pre\u00e7o: 5 \u20ac",
                                        "Vers\u00e3o %s \u2013 \u2030 \u2020 \u2021 \u2022 \u2122 \u0161 \u0153 "
                                        "\u0178 \u017e"}));
    EXPECT_EQ(main->Get_Menu()->Get_Setup(), "Configura\u00e7\u00f5es\u2026");
    EXPECT_EQ(main->Get_About()->Get_Copyright()->Get_Text(), "\u00a9 Quendrix\u00ae|Todos os direitos reservados");
    EXPECT_EQ(lang->Get_Agent()->Get_Agent_last_time()->Get_Caption(), "\u00daltima troca:");
}

TEST(LanguageDocument, Latin1FileReadsAsUtf8) {
    auto lang = LoadLanguageDocument(Fixture("lang_latin1.xml"));
    EXPECT_EQ(lang->Get_Main()->Get_Menu()->Get_Setup(), "Configura\u00e7\u00f5es");
    EXPECT_EQ(Items(lang->Get_Main()->Get_Textlines()),
              (std::vector<std::string>{"Aten\u00e7\u00e3o: n\u00e3o h\u00e1 conex\u00e3o.",
                                        "\u00d1and\u00fa \u00fc \u00df"}));
}

TEST(LanguageDocument, ListsMenusAndDialogGroups) {
    auto main = LoadLanguageDocument(Fixture("lang_cp1252.xml"))->Get_Main();
    auto file = main->Get_Menu()->Get_File();
    EXPECT_EQ(file->Get_Caption(), "&Arquivo");
    // Item is zero-based, so the ninth and last line is item 8.
    ASSERT_EQ(file->Count(), 9);
    EXPECT_EQ(file->Item(8)->Text(), "Sair");
    EXPECT_EQ(main->Get_Menu()->Get_Browser()->Get_Caption(), "Navega\u00e7\u00e3o");
    EXPECT_EQ(main->Get_Menu()->Get_Browser()->Item(7)->Text(), "Imagens");
    EXPECT_EQ(main->Get_Menu()->Get_Help()->Item(1)->Text(), "Sobre\u2026");
    EXPECT_EQ(main->Get_Menupopup()->Item(7)->Text(), "Compartilhar");
    EXPECT_EQ(main->Get_Setup()->Get_Update()->Get_Caption(), "Atualiza\u00e7\u00e3o");
    EXPECT_EQ(main->Get_Setup()->Get_Update()->Item(4)->Text(), "Ao conectar");
    EXPECT_EQ(main->Get_Setup()->Get_Ip_Port()->Get_Caption(), "Endere\u00e7o e porta:");
    EXPECT_EQ(main->Get_Setup()->Get_Btnok()->Get_Caption(), "OK");
    EXPECT_EQ(main->Get_Img_popup()->Get_Caption(), "Visualiza\u00e7\u00e3o");
    EXPECT_EQ(main->Get_Imgshare()->Get_Btn_Cancel()->Get_Caption(), "Cancelar");
    EXPECT_EQ(main->Get_Imgshare()->Get_Status()->Get_Text(), "Pronto para enviar\u2026");
    auto agent = LoadLanguageDocument(Fixture("lang_cp1252.xml"))->Get_Agent();
    EXPECT_EQ(agent->Get_Caption(), "Trayvo");
    EXPECT_EQ(Items(agent->Get_Agent_popup()),
              (std::vector<std::string>{"Mostrar", "Pr\u00f3xima imagem", "Sobre", "-", "Sair"}));
    EXPECT_EQ(agent->Get_Agent_text()->Count(), 2);
}

TEST(LanguageDocument, SameNamesAtTwoPlacesDoNotMix) {
    auto main = LoadLanguageDocument(Fixture("lang_cp1252.xml"))->Get_Main();
    // setup and theme under menu are text elements; under main and setup they are bound groups.
    EXPECT_EQ(main->Get_Menu()->Get_Theme(), "Temas");
    EXPECT_EQ(main->Get_Setup()->Get_Caption(), "Configura\u00e7\u00f5es");
    EXPECT_EQ(main->Get_Setup()->Get_Theme()->Get_Caption(), "Tema do papel de parede:");
    // One class, two elements.
    EXPECT_EQ(main->Get_Setup()->Get_Mail_dress()->Get_Caption(), "Seu e-mail:");
    EXPECT_EQ(main->Get_Imgshare()->Get_Mail_dress()->Get_Caption(), "Destinat\u00e1rio:");
    // mail_dress under setup and under imgshare share one class, which the cast shows.
    EXPECT_NE(std::dynamic_pointer_cast<TXMLMail_dressType>(main->Get_Imgshare()->Get_Mail_dress()), nullptr);
}

TEST(LanguageDocument, MissingPartsReadEmptyAndTheFileStaysUnchanged) {
    TempDir dir;
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<applang><main><menu><file caption=\"lower\"><line>Novo</line></file></menu>"
                             "</main></applang>\n";
    dir.Write("lang_x.xml", text);
    auto lang = LoadLanguageDocument(dir.File("lang_x.xml"));
    auto file = lang->Get_Main()->Get_Menu()->Get_File();
    // On file only the title Caption counts.
    EXPECT_EQ(file->Get_Caption(), "");
    EXPECT_EQ(file->Attribute("caption"), "lower");
    try {
        file->Item(1);
        ADD_FAILURE() << "item 1 of a one-item list";
    } catch (const platform::EListError &e) {
        // An index past the end throws EListError, and the message names that index.
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
    // Missing group, labelled element, list and attribute: empty, twice.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(lang->Get_Agent()->Get_Agent_exit()->Get_Caption(), "");
        EXPECT_EQ(lang->Get_Main()->Get_Setup()->Get_Dldpriority()->Count(), 0);
        EXPECT_EQ(lang->Get_Main()->Get_About()->Get_Copyright()->Get_Text(), "");
        EXPECT_EQ(lang->Get_Main()->Get_Menu()->Get_Apply(), "");
    }
    // After all these reads the file is unchanged byte for byte.
    EXPECT_EQ(dir.Read("lang_x.xml"), text);
}

TEST(LanguageDocument, OtherRootFails) {
    const char *fixtures = std::getenv("MURALTO_FIXTURES");
    // Here there is no fallback folder, so the variable must be set before the relative path to
    // the settings file means anything.
    ASSERT_NE(fixtures, nullptr);
    try {
        LoadLanguageDocument(std::string(fixtures) + "/../../data/muralto.xml");
        FAIL() << "a settings file loaded as a language file";
    } catch (const platform::EIntfCastError &e) {
        EXPECT_STREQ(e.what(), "Interface not supported");
    }
    // A missing file is refused with the same exception class as a broken one.
    EXPECT_THROW(LoadLanguageDocument(Fixture("no-such-lang.xml")), platform::EDOMParseError);
}
