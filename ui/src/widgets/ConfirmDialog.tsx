// The store's pending confirmation as a dialog; closing it in any way answers no.
import { useStore } from "../store/store";
import { Modal } from "./Modal";

export function ConfirmDialog() {
  const request = useStore((s) => s.confirmRequest);
  if (!request) return null;
  const no = () => request.answer(false);
  return (
    <Modal
      title={request.title}
      onClose={no}
      className="w-confirm"
      footer={
        <>
          <button type="button" className="w-button" onClick={no}>Keep it</button>
          <button
            type="button"
            className={`w-button primary${request.danger ? " danger" : ""}`}
            data-autofocus=""
            onClick={() => request.answer(true)}
          >
            {request.confirm}
          </button>
        </>
      }
    >
      {request.body && <p>{request.body}</p>}
    </Modal>
  );
}
