/*
 * Runs the settings dialog. The constructor fills the designed lists and wires each control's
 * signal to its handler, LoadTexts swaps in translated captions, ShowEntry puts a TCfgEntry into
 * the controls and Entry reads them back. The handlers keep the controls coupled: the schedule
 * item decides whether the hours box can be edited, an hours edit is clamped, and the connection
 * item enables the proxy fields and the automatic-proxy box. m_filling is shared by ShowEntry and
 * TimeLengthChange, so stored hours are shown unchanged. OK closes the dialog only after
 * CheckCfgEntry finds nothing and an empty address is confirmed.
 */
#include "console/Cfg.h"

#include "ui_Cfg.h"

#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/gui/Application.h"
#include "platform/gui/PlainText.h"
#include "platform/gui/WindowPlacement.h"
#include "platform/net/BrowserProxy.h"
#include "shared/LanguageDocument.h"
#include "shared/TranslatedText.h"

#include <QRadioButton>

#include <iterator>

using namespace platform;

namespace {

// While set, ShowModal returns what this function returns instead of running exec; it is
// process-wide, so it reaches every form.
std::function<int(TCfgForm &)> g_showForTesting;

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Connection items whose proxy host and port are used.
bool IsProxyItem(int index) { return index == 2 || index == 3; }

} // namespace

TCfgForm::TCfgForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CfgForm>()) {
    ui->setupUi(this);
    // The third item's text is 18 blanks before "hora(s)", which leaves the room where PlaceOnItem
    // puts the hours box.
    ui->Atualization->SetItems({"Inicialização", "1 vez por dia", QString(18, ' ') + "hora(s)", "Semana", "Conexão"});
    ui->Atualization->SetItemIndex(0);
    ui->Order->SetItems({"Sequencial", "Aleatória"});
    ui->Order->SetItemIndex(0);
    ui->ConType->setCurrentIndex(0);
    ui->TimeLength->setEditText("1");
    // Enter anywhere in the dialog presses OK.
    ui->Btn_OK->setDefault(true);
    // The hours box stands on the line of the third item, in the room its blanks leave.
    ui->Atualization->PlaceOnItem(ui->TimeLength, 2, 30);
    KeepFixedSize(*this, QSize(427, 564), TCentre::Screen);

    connect(ui->Atualization, &TRadioGroup::Click, this,
            [this] { Guarded(ui->Atualization, [&] { AtualizationClick(ui->Atualization); }); });
    connect(ui->TimeLength, &QComboBox::editTextChanged, this,
            [this] { Guarded(ui->TimeLength, [&] { TimeLengthChange(ui->TimeLength); }); });
    connect(ui->ConType, &QComboBox::activated, this,
            [this] { Guarded(ui->ConType, [&] { ConTypeChange(ui->ConType); }); });
    connect(ui->AutoProxy, &QCheckBox::toggled, this,
            [this] { Guarded(ui->AutoProxy, [&] { AutoIEProxy(ui->AutoProxy); }); });
    connect(ui->Btn_OK, &QPushButton::clicked, this, [this] { Guarded(ui->Btn_OK, [&] { Btn_OKClick(ui->Btn_OK); }); });
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, [this] { Guarded(ui->Btn_Cancel, [&] { done(mrCancel); }); });
}

TCfgForm::~TCfgForm() = default;

void TCfgForm::LoadTexts(IXMLSetupType &setup) {
    // A text or list item that the file lacks or gives empty keeps its designed
    // text, and every list keeps its designed items: a shown choice always
    // stands for the stored value, so OK stores nothing the user did not choose.
    const auto items = [](IXMLNodeCollection &list, std::size_t count, auto set) {
        const std::vector<std::string> texts = ItemTexts(list, count);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].empty())
                set(static_cast<int>(i), texts[i]);
    };
    SetTranslatedText(ui->Lbl_MailServer, setup.Get_Mail_dress()->Get_Caption());
    auto update = setup.Get_Update();
    SetTranslatedText(ui->Atualization, update->Get_Caption());
    // The designed item count is the limit, so a file with more items than the group has cannot
    // add buttons.
    items(*update, static_cast<std::size_t>(ui->Atualization->Count()),
          [this](int i, const std::string &t) { SetTranslatedText(ui->Atualization->Button(i), t); });
    auto order = setup.Get_Order();
    SetTranslatedText(ui->Order, order->Get_Caption());
    items(*order, static_cast<std::size_t>(ui->Order->Count()),
          [this](int i, const std::string &t) { SetTranslatedText(ui->Order->Button(i), t); });
    auto conn = setup.Get_Conn();
    SetTranslatedText(ui->ProXY, conn->Get_Caption());
    items(*conn, static_cast<std::size_t>(ui->ConType->count()),
          [this](int i, const std::string &t) { ui->ConType->setItemText(i, DisplayText(t)); });
    SetTranslatedText(ui->AutoProxy, setup.Get_Autoset()->Get_Caption());
    SetTranslatedText(ui->IP_Def, setup.Get_Ip_Port()->Get_Caption());
    SetTranslatedText(ui->SilentDownload, setup.Get_Dldtype()->Get_Caption());
    auto priority = setup.Get_Dldpriority();
    SetTranslatedText(ui->Lbl_Priority, priority->Get_Caption());
    // The four labels take the priority group's items in this order.
    QLabel *const marks[] = {ui->Lbl_Low, ui->Lbl_Med, ui->Lbl_Normal, ui->Lbl_Right};
    items(*priority, std::size(marks), [&marks](int i, const std::string &t) { SetTranslatedText(marks[i], t); });
    SetTranslatedText(ui->UseDefaultImage, setup.Get_Imgdefault()->Get_Caption());
    SetTranslatedText(ui->Lbl_Dynamic, setup.Get_Theme()->Get_Caption());
    SetTranslatedText(ui->Activate, setup.Get_Activate()->Get_Caption());
    SetTranslatedText(ui->Lbl_Lang, setup.Get_Lang()->Get_Caption());
    SetTranslatedText(ui->Btn_OK, setup.Get_Btnok()->Get_Caption());
    SetTranslatedText(ui->Btn_Cancel, setup.Get_Btncancel()->Get_Caption());
}

void TCfgForm::ShowEntry(const TCfgEntry &e) {
    // setEditText below emits editTextChanged, and TimeLengthChange returns at once while this is
    // true, so hours outside 1..12 are shown as stored.
    m_filling = true;
    ui->MailDerss->setText(Q(e.MailUser));
    ui->Atualization->SetItemIndex(e.Action);
    ui->TimeLength->setEditText(Q(e.Hours));
    ui->Order->SetItemIndex(e.Order);
    ui->ProXY_IP->setText(Q(e.ProxyIP));
    ui->ProXY_Port->setText(Q(e.ProxyPort));
    // An index outside the list shows no item. setCurrentIndex does not emit activated, so
    // ConTypeChange does not run here.
    ui->ConType->setCurrentIndex(e.ConType >= 0 && e.ConType < ui->ConType->count() ? e.ConType : -1);
    ui->Activate->setChecked(e.Activate);
    ui->UseDefaultImage->setChecked(e.UseDefaultImage);
    m_filling = false;
    // Checking the box shows the browser's proxy in place of the stored one.
    ui->AutoProxy->setChecked(e.IEProxyAuto);
    ui->SilentDownload->setChecked(e.Silent);
    ui->TrackPriority->setValue(std::clamp(e.Priority, 0, 3));
    // Called directly so the hours box matches the shown item: item 2 enables it, every other item
    // disables it.
    AtualizationClick(ui->Atualization);
    // Only enables; for the other items the proxy fields keep whatever state they had.
    if (IsProxyItem(ui->ConType->currentIndex())) {
        ui->ProXY_IP->setEnabled(true);
        ui->ProXY_Port->setEnabled(true);
    }
}

void TCfgForm::SetLanguageFiles(const std::vector<std::string> &files, const std::string &current) {
    ui->CmbBox_Lang->clear();
    // Item 0 is the empty name, so an empty current name selects it.
    ui->CmbBox_Lang->addItem(QString());
    for (const auto &file : files)
        ui->CmbBox_Lang->addItem(Q(file));
    int index = ui->CmbBox_Lang->findText(Q(current), Qt::MatchExactly);
    // Example: files {"a.xml"} and current "b.xml" give the items "", "a.xml", "b.xml", and index
    // 2 is selected.
    if (index < 0) {
        ui->CmbBox_Lang->addItem(Q(current));
        index = ui->CmbBox_Lang->count() - 1;
    }
    ui->CmbBox_Lang->setCurrentIndex(index);
}

void TCfgForm::SetThemes(const std::vector<std::string> &themes, const std::string &current, const std::string &hint) {
    SetPlainToolTip(ui->ThemesList, hint);
    ui->ThemesList->clear();
    ui->ThemesList->addItem(QString());
    for (const auto &theme : themes)
        ui->ThemesList->addItem(Q(theme));
    const int index = ui->ThemesList->findText(Q(current), Qt::MatchExactly);
    if (index >= 0)
        ui->ThemesList->setCurrentIndex(index);
    ui->ThemesList->setEditText(Q(current));
}

TCfgEntry TCfgForm::Entry() const {
    TCfgEntry e;
    e.MailUser = ui->MailDerss->text().toStdString();
    e.Action = ui->Atualization->ItemIndex();
    e.Hours = ui->TimeLength->currentText().toStdString();
    // CheckCfgEntry and StoreCfgEntry read this flag and skip the hours while the box is disabled.
    e.HoursEnabled = ui->TimeLength->isEnabled();
    e.Order = ui->Order->ItemIndex();
    e.ConType = ui->ConType->currentIndex();
    e.ProxyIP = ui->ProXY_IP->text().toStdString();
    e.ProxyPort = ui->ProXY_Port->text().toStdString();
    // Read from the port field alone; every handler here enables or disables the host and port
    // fields together.
    e.ProxyEnabled = ui->ProXY_Port->isEnabled();
    e.Activate = ui->Activate->isChecked();
    e.UseDefaultImage = ui->UseDefaultImage->isChecked();
    e.IEProxyAuto = ui->AutoProxy->isChecked();
    e.Silent = ui->SilentDownload->isChecked();
    e.Priority = ui->TrackPriority->value();
    e.Theme = ui->ThemesList->currentText().toStdString();
    e.Lang = ui->CmbBox_Lang->currentText().toStdString();
    return e;
}

int TCfgForm::ShowModal() {
    if (g_showForTesting)
        return g_showForTesting(*this);
    return exec();
}

void TCfgForm::SetShowModalForTesting(std::function<int(TCfgForm &)> show) { g_showForTesting = std::move(show); }

// Only item 2, the one with the hours box on its line, lets the hours be edited.
void TCfgForm::AtualizationClick(QObject *) { ui->TimeLength->setEnabled(ui->Atualization->ItemIndex() == 2); }

void TCfgForm::TimeLengthChange(QObject *) {
    if (m_filling)
        return;
    // Text that is not a number (yet) stays as typed; OK names it.
    if (const auto clamped = ClampedHours(ui->TimeLength->currentText().toStdString()))
        ui->TimeLength->setEditText(Q(*clamped));
}

void TCfgForm::ConTypeChange(QObject *) {
    // The box is disabled first and enabled again only for item 3.
    ui->AutoProxy->setEnabled(false);
    const int type = ui->ConType->currentIndex();
    if (type == 0 || type == 1) {
        ui->ProXY_IP->setEnabled(false);
        ui->ProXY_Port->setEnabled(false);
        ui->AutoProxy->setChecked(false);
    } else if (type == 2 || type == 3) {
        ui->ProXY_IP->setEnabled(true);
        ui->ProXY_Port->setEnabled(true);
        // Unchecking emits toggled, and AutoIEProxy returns because the box is no longer checked.
        ui->AutoProxy->setChecked(false);
    }
    if (type == 3)
        ui->AutoProxy->setEnabled(true);
}

void TCfgForm::AutoIEProxy(QObject *) {
    if (!ui->AutoProxy->isChecked())
        return;
    // A port field that holds no number is passed as 0.
    const auto current = TIntEdit::IntegerOf(ui->ProXY_Port->text().toStdString()).value_or(0);
    const auto proxy = BrowserProxyAddress(current);
    // With no address from the browser, both fields keep what they hold.
    if (!proxy)
        return;
    ui->ProXY_IP->setText(Q(proxy->Host));
    ui->ProXY_Port->SetValue(proxy->Port);
}

void TCfgForm::Btn_OKClick(QObject *) {
    // Every value is checked before any is stored; the dialog stays open on
    // the first one that cannot be.
    if (const auto problem = CheckCfgEntry(Entry())) {
        MessageDlg(*problem, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if (ui->MailDerss->text().isEmpty()) {
        // Formatted afresh on each click: the line itself stays as it was.
        if (MessageDlg(Format(NoMailWarning, {"\r"}), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    done(mrOk);
}
