#!/usr/bin/python3
"""Reads an HTTP request with a multipart/form-data body from stdin with python3's mail parser and prints its
parts: the field name, the file name and the content as hex."""
import email.parser
import email.policy
import sys

request = sys.stdin.buffer.read()
head, _, body = request.partition(b"\r\n\r\n")
content_type = [line.split(b":", 1)[1].strip() for line in head.split(b"\r\n") if line.lower().startswith(b"content-type:")][0]
message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b"Content-Type: " + content_type + b"\r\nMIME-Version: 1.0\r\n\r\n" + body)
parts = list(message.iter_parts())
print("parts", len(parts))
for part in parts:
    print("name", part.get_param("name", header="content-disposition"))
    print("filename", part.get_filename())
    print("content", part.get_payload(decode=True).hex())
