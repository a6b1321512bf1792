"""Shows a Yes/No message box over an open window and prints the answer as a JSON line."""
import json

import _pyselvane as vd

v = vd.Vandrel()
assert v.open(200, 100, "vandrel-e2e-owner") == 0
v.update()
print(json.dumps({"ready": True}), flush=True)
answer = v.show_message("Continue?", None, vd.MESSAGEBOX_YESNO)
print(json.dumps({"answer": answer}), flush=True)
