/*
 * Hooks a handler into the scripted presenter that notes each text and picks the answer from the
 * buttons offered.
 */
#include "RecordedDialogs.h"

TRecordedDialogs::TRecordedDialogs(TAnswer AAnswer)
{
    m_presenter.OnMessage = [this, AAnswer](const TMessageRequest& ARequest) {
        Messages << ARequest.Text;
        return AAnswer == TAnswer::YesWhereOffered && ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
    };
}
