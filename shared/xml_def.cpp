/*
 * Binds the settings document's elements to typed accessors. The root registers a class for each
 * of its five child elements, and ChildAs returns those children through their interfaces. Simple
 * values are read and written as the text of child elements, and for mailprot as attributes. Both
 * loaders parse with the same size limit and bind the same root tag.
 */
#include "shared/xml_def.h"

// ------------------------------------------------------------- TXMLMuraltoType

void TXMLMuraltoType::AfterConstruction() {
    // Each tag here is tied to the class built for it; the Get_ accessors below must use the same
    // tags.
    RegisterChildNode<TXMLSysdefType>("sysdef");
    RegisterChildNode<TXMLSystargetsType>("systargets");
    RegisterChildNode<TXMLThemesType>("themes");
    RegisterChildNode<TXMLBannerType>("banner");
    RegisterChildNode<TXMLMinibannerType>("minibanner");
}

// The child is handed back through its interface, not as the concrete class.
std::shared_ptr<IXMLSysdefType> TXMLMuraltoType::Get_Sysdef() { return ChildAs<IXMLSysdefType>("sysdef"); }

std::shared_ptr<IXMLSystargetsType> TXMLMuraltoType::Get_Systargets() {
    return ChildAs<IXMLSystargetsType>("systargets");
}

std::shared_ptr<IXMLThemesType> TXMLMuraltoType::Get_Themes() { return ChildAs<IXMLThemesType>("themes"); }

std::shared_ptr<IXMLBannerType> TXMLMuraltoType::Get_Banner() { return ChildAs<IXMLBannerType>("banner"); }

std::shared_ptr<IXMLMinibannerType> TXMLMuraltoType::Get_Minibanner() {
    return ChildAs<IXMLMinibannerType>("minibanner");
}

// -------------------------------------------------------------- TXMLSysdefType

std::string TXMLSysdefType::Get_Appname() { return ChildText("appname"); }
// Every value, the date included, is kept and returned as plain child element text with no
// conversion.
std::string TXMLSysdefType::Get_Version() { return ChildText("version"); }
std::string TXMLSysdefType::Get_Date() { return ChildText("date"); }
std::string TXMLSysdefType::Get_Copyright() { return ChildText("copyright"); }
// Each setter writes the same child tag its getter reads.
void TXMLSysdefType::Set_Appname(const std::string &Value) { SetChildText("appname", Value); }
void TXMLSysdefType::Set_Version(const std::string &Value) { SetChildText("version", Value); }
void TXMLSysdefType::Set_Date(const std::string &Value) { SetChildText("date", Value); }
void TXMLSysdefType::Set_Copyright(const std::string &Value) { SetChildText("copyright", Value); }

// ---------------------------------------------------------- TXMLSystargetsType

void TXMLSystargetsType::AfterConstruction() { RegisterChildNode<TXMLMailprotType>("mailprot"); }

// Only mailprot is a registered child node here; every other value is child text.
std::string TXMLSystargetsType::Get_Scriptext() { return ChildText("scriptext"); }
std::string TXMLSystargetsType::Get_Host() { return ChildText("host"); }
std::string TXMLSystargetsType::Get_Netfile() { return ChildText("netfile"); }
std::string TXMLSystargetsType::Get_Homeurl() { return ChildText("homeurl"); }
std::string TXMLSystargetsType::Get_Mailto() { return ChildText("mailto"); }

// The mailprot child is bound through the registration in AfterConstruction above.
std::shared_ptr<IXMLMailprotType> TXMLSystargetsType::Get_Mailprot() { return ChildAs<IXMLMailprotType>("mailprot"); }

std::string TXMLSystargetsType::Get_Defaultimage() { return ChildText("defaultimage"); }
std::string TXMLSystargetsType::Get_Downloadpic() { return ChildText("downloadpic"); }
std::string TXMLSystargetsType::Get_Installpack() { return ChildText("installpack"); }
std::string TXMLSystargetsType::Get_Hint() { return ChildText("hint"); }
// The extensions are kept as a single text.
std::string TXMLSystargetsType::Get_Extensions() { return ChildText("extensions"); }
void TXMLSystargetsType::Set_Scriptext(const std::string &Value) { SetChildText("scriptext", Value); }
void TXMLSystargetsType::Set_Host(const std::string &Value) { SetChildText("host", Value); }
void TXMLSystargetsType::Set_Netfile(const std::string &Value) { SetChildText("netfile", Value); }
void TXMLSystargetsType::Set_Homeurl(const std::string &Value) { SetChildText("homeurl", Value); }
void TXMLSystargetsType::Set_Mailto(const std::string &Value) { SetChildText("mailto", Value); }
void TXMLSystargetsType::Set_Defaultimage(const std::string &Value) { SetChildText("defaultimage", Value); }
void TXMLSystargetsType::Set_Downloadpic(const std::string &Value) { SetChildText("downloadpic", Value); }
void TXMLSystargetsType::Set_Installpack(const std::string &Value) { SetChildText("installpack", Value); }
void TXMLSystargetsType::Set_Hint(const std::string &Value) { SetChildText("hint", Value); }
void TXMLSystargetsType::Set_Extensions(const std::string &Value) { SetChildText("extensions", Value); }

// ------------------------------------------------------------ TXMLMailprotType

std::string TXMLMailprotType::Get_User() { return Attribute("user"); }
// Unlike the other elements, mailprot keeps its values as attributes of the element, not as child
// text.
std::string TXMLMailprotType::Get_Pass() { return Attribute("pass"); }
void TXMLMailprotType::Set_User(const std::string &Value) { SetAttribute("user", Value); }
void TXMLMailprotType::Set_Pass(const std::string &Value) { SetAttribute("pass", Value); }

// -------------------------------------------------------------- TXMLThemesType

void TXMLThemesType::AfterConstruction() { RegisterChildNode<TXMLLinesType>("lines"); }

// The location and document values are child text, while lines is a bound child node.
std::string TXMLThemesType::Get_Location() { return ChildText("location"); }
std::string TXMLThemesType::Get_Document() { return ChildText("document"); }
// Bound through the lines registration in this type's AfterConstruction.
std::shared_ptr<IXMLLinesType> TXMLThemesType::Get_Lines() { return ChildAs<IXMLLinesType>("lines"); }
void TXMLThemesType::Set_Location(const std::string &Value) { SetChildText("location", Value); }
void TXMLThemesType::Set_Document(const std::string &Value) { SetChildText("document", Value); }

// ------------------------------------------------------------------ the loader

std::shared_ptr<IXMLMuraltoType> LoadSettingsDocument(const std::string &FileName) {
    // Shares MaxSettingsDocumentSize with LoadSettingsXML, so a file and a text face the same size
    // limit.
    return platform::TXMLDocument::LoadFromFile(FileName, MaxSettingsDocumentSize)
        ->GetDocBinding<TXMLMuraltoType>("muralto");
}

// Same binding as LoadSettingsDocument, but parsed from text in memory instead of a file.
std::shared_ptr<IXMLMuraltoType> LoadSettingsXML(std::string_view text) {
    return platform::TXMLDocument::LoadFromXML(text, MaxSettingsDocumentSize)
        ->GetDocBinding<TXMLMuraltoType>("muralto");
}
