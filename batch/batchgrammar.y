/* The grammar of the batch language. The rules stand in the order of their production numbers (1 to 112);
   every action hands its values to the tree actions of the program object. Each statement ends with its own
   line end, so a construct that ends with one is reduced without reading further, which fixes the line that
   its messages show. */

%require "3.8"
%language "c++"
%skeleton "lalr1.cc"
%define api.parser.class {BatchParserBase}
%define api.value.type {cNodePointer}
%parse-param {cBatchParser& program}
%lex-param {cBatchParser& program}
%expect 0

%code requires {
#include "batch/node.h"
class cBatchParser;
}

%code {
#include "batch/batchparser.h"
#include "batch/parseactions.h"

namespace {
int yylex(cNodePointer* value, cBatchParser& program) { return program.NextToken(*value); }
}  // namespace
}

%token NUMBER 257 VARIABLE 258 VARCH 259 CHANNELNUMBER 260 CHANNELVAR 261 STRINGVAR 262 TEXT 263 CR 264
%token IDENTIFIER 265 TIME 266
%token IF 267 ELSEIF 268 ELSE 269 ENDIF 270 DO 271 UNTIL 272 WHILE 273 WEND 274 WAIT 275 FOR 276
%token DOWNTO 277 TO 278 STEP 279 NEXT 280 DELAY 281 CONTDELAY 282 AT 283 STOP 284 BREAK 285 END 286
%token INPUTOK 287 INPUTYN 288 INPUT 289 PRINT 290 COMMENT 291 LOG 292 GOSUB 293 RETURN 294 INCLUDE 295
%token LOCAL 296 CARD 297
%token ESCAPEDDOLLAR 298 ESCAPEDAMP 299 ESCAPEDQUOTE 300 LINECOMMENT 301 WHITESPACE 302 CHANNELSKIP 303
%token TIMESWITCH 304 CASE 305 ENDCASE 306 ENDTIMESWITCH 307 FROM 308
%token EQ 309 OR 310 AND 311 NE 312 LE 313 GE 314 INC 315 DEC 316 NEG 317
%token QUOTE 34

%left OR
%left AND
%left '=' NE
%left '<' '>' LE GE
%left '+' '-'
%left '*' '/' '%'
%precedence NEG '!'
%right '^'

%%

program:
    opt_includelist body                  { $$ = program.actions.Program($2); }
  ;
opt_includelist:
    %empty                                { $$ = {}; }
  | includelist CR                        { $$ = program.actions.IncludeListEnd($1, $2); }
  ;
includelist:
    include                               { $$ = program.actions.NewList($1); }
  | includelist CR include
      { $$ = program.actions.Append($1, {$2, $3}, "error evaluating includelist"); }
  ;
include:
    INCLUDE string                        { $$ = program.actions.Include(); }
  ;
body:
    %empty                                { $$ = {}; }
  | body subroutine                       { $$ = $1; }
  | body block
      { $$ = program.actions.Append($1, {$2}, "error evaluating body block"); }
  ;
opt_blocklist:
    %empty                                { $$ = {}; }
  | opt_blocklist block
      { $$ = program.actions.Append($1, {$2}, "error evaluating opt_blocklist"); }
  ;
block:
    line
  | IF expr CR opt_blocklist opt_elseiflist opt_else ENDIF CR
      { $$ = program.actions.If($2, $3, $4, $5, $6); }
  | WHILE expr CR opt_blocklist WEND CR   { $$ = program.actions.While($2, $3, $4); }
  | WAIT expr CR                          { $$ = program.actions.Wait($2, $3); }
  | DO CR opt_blocklist UNTIL expr CR     { $$ = program.actions.DoUntil($3, $5, $6); }
  | FOR assign direction expr opt_step CR opt_blocklist NEXT CR
      { $$ = program.actions.For($2, $3, $4, $5, $6, $7); }
  | GOSUB IDENTIFIER opt_gosub_paramlist CR
      { $$ = program.actions.Gosub($2, $3, $4); }
  | TIMESWITCH CR tscaselist ENDTIMESWITCH CR
      { $$ = program.actions.TimeSwitch($2, $3); }
  ;
line:
    command CR                            { $$ = program.actions.Line($1, $2); }
  | CR                                    { $$ = {}; }
  ;
command:
    STOP
  | BREAK                                 { $$ = program.actions.Break(); }
  | END
  | assign                                { $$ = $1; }
  | stringassign                          { $$ = $1; }
  | DELAY expr
      { $$ = program.actions.Action($1, {$2}, "error evaluating DELAY expr"); }
  | CONTDELAY expr
      { $$ = program.actions.Action($1, {$2}, "error evaluating DELAY expr"); }
  | AT expr
      { $$ = program.actions.Action($1, {$2}, "error evaluating AT TIME"); }
  | INPUTOK string
      { $$ = program.actions.Action($1, {$2}, "error evaluating INPUTOK string"); }
  | INPUTYN var string
      { $$ = program.actions.Action($1, {$2, $3}, "error evaluating INPUTYN var string"); }
  | INPUT var '[' expr ']' '-' '[' expr ']' opt_initialvalue string
      { $$ = program.actions.Action($1, {$2, $4, $8, $11, $10}, "error evaluating INPUT"); }
  | PRINT string
      { $$ = program.actions.Action($1, {$2}, "error evaluating PRINT string"); }
  | COMMENT string
      { $$ = program.actions.Action($1, {$2}, "error evaluating COMMENT string"); }
  | LOG string
      { $$ = program.actions.Action($1, {$2}, "error evaluating LOG string"); }
  | INC var                               { $$ = program.actions.Step($1, $2, "error evaluating INC"); }
  | DEC var                               { $$ = program.actions.Step($1, $2, "error evaluating DEC"); }
  | CARD string                           { $$ = program.actions.Card($1, $2); }
  | IDENTIFIER '.' IDENTIFIER opt_paramlist
      { $$ = program.actions.ObjectCommand($1, $3, $4); }
  ;
string:
    QUOTE opt_stringpartlist QUOTE        { $$ = program.actions.String($2); }
  ;
opt_stringpartlist:
    %empty                                { $$ = {}; }
  | opt_stringpartlist stringpart         { $$ = program.actions.AppendStringPart($1, $2); }
  ;
stringpart:
    TEXT
  | var
  | stringvariable
  ;
var:
    VARIABLE                              { $$ = program.actions.Variable($1); }
  | VARCH chan                            { $$ = program.actions.ChannelVariable($1, $2); }
  ;
chan:
    CHANNELNUMBER
  | CHANNELVAR
  ;
stringvariable:
    STRINGVAR                             { $$ = program.actions.StringVariable($1); }
  ;
opt_elseiflist:
    elseiflist                            { $$ = $1; }
  | %empty                                { $$ = {}; }
  ;
elseiflist:
    elseiflist elseif                     { $$ = program.actions.ElseIfChain($1, $2); }
  | elseif
  ;
elseif:
    ELSEIF expr CR opt_blocklist          { $$ = program.actions.ElseIf($2, $3, $4); }
  ;
opt_else:
    ELSE CR opt_blocklist                 { $$ = $3; }
  | %empty                                { $$ = {}; }
  ;
assign:
    var '=' expr                          { $$ = program.actions.Assign($1, $3); }
  ;
stringassign:
    stringvariable '=' stringexpr         { $$ = program.actions.StringAssign($1, $3); }
  ;
direction:
    DOWNTO
  | TO
  ;
opt_step:
    STEP expr                             { $$ = $2; }
  | %empty                                { $$ = {}; }
  ;
opt_initialvalue:
    ':' '[' expr ']'                      { $$ = $3; }
  | %empty                                { $$ = {}; }
  ;
subroutine:
    IDENTIFIER ':' opt_varlist CR opt_locals opt_blocklist RETURN CR
      { $$ = program.actions.Subroutine($1, $3, $4, $5, $6); }
  ;
opt_varlist:
    %empty                                { $$ = {}; }
  | opt_varlist var                       { $$ = program.actions.Append($1, {$2}, nullptr); }
  ;
opt_locals:
    %empty                                { $$ = {}; }
  | LOCAL opt_varlist CR                  { $$ = $2; }
  ;
opt_paramlist:
    %empty                                { $$ = {}; }
  | opt_paramlist param                   { $$ = program.actions.Append($1, {$2}, nullptr); }
  ;
param:
    string                                { $$ = $1; }
  | var                                   { $$ = $1; }
  | stringvariable                        { $$ = $1; }
  | '[' expr ']'                          { $$ = $2; }
  ;
opt_gosub_paramlist:
    %empty                                { $$ = {}; }
  | opt_gosub_paramlist argument
      { $$ = program.actions.Append($1, {$2}, "error evaluating opt_gosub_paramlist"); }
  ;
argument:
    NUMBER                                { $$ = $1; }
  | var                                   { $$ = $1; }
  | TIME                                  { $$ = $1; }
  | '[' expr ']'                          { $$ = $2; }
  ;
tscaselist:
    %empty                                { $$ = {}; }
  | tscaselist tscase
      { $$ = program.actions.Append($1, {$2}, "error evaluating tscaselist tscase"); }
  ;
tscase:
    CASE tscaseparamlist CR opt_blocklist ENDCASE CR
      { $$ = program.actions.Case($2, $3, $4); }
  ;
tscaseparamlist:
    tscaseparam                           { $$ = program.actions.NewCaseList($1); }
  | tscaseparamlist ',' tscaseparam       { $$ = program.actions.AppendCase($1, $3); }
  ;
tscaseparam:
    argument                              { $$ = $1; }
  | FROM argument TO argument STEP argument
      { $$ = program.actions.FromToStep($2, $4, $6); }
  ;
stringexpr:
    string                                { $$ = $1; }
  | stringvariable                        { $$ = $1; }
  | stringexpr '+' stringexpr             { $$ = program.actions.StringOp($1, $3); }
  ;
expr:
    NUMBER                                { $$ = $1; }
  | var                                   { $$ = $1; }
  | TIME                                  { $$ = $1; }
  | expr OR expr                          { $$ = program.actions.Binary($1, $2, $3, "error evaluating OR"); }
  | expr AND expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating AND"); }
  | expr '=' expr                         { $$ = program.actions.Equal($1, $3); }
  | expr NE expr                          { $$ = program.actions.Binary($1, $2, $3, "error evaluating NE"); }
  | expr '<' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating <"); }
  | expr '>' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating >"); }
  | expr LE expr                          { $$ = program.actions.Binary($1, $2, $3, "error evaluating LE"); }
  | expr GE expr                          { $$ = program.actions.Binary($1, $2, $3, "error evaluating GE"); }
  | expr '+' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating +"); }
  | expr '-' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating -"); }
  | expr '*' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating *"); }
  | expr '/' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating /"); }
  | expr '%' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating %"); }
  | '-' expr %prec NEG                    { $$ = program.actions.Negate($1, $2); }
  | '!' expr                              { $$ = program.actions.Not($1, $2); }
  | expr '^' expr                         { $$ = program.actions.Binary($1, $2, $3, "error evaluating ^"); }
  | '(' expr ')'                          { $$ = $2; }
  ;

%%

void yy::BatchParserBase::error(const std::string&) { program.Error("Syntax error"); }
