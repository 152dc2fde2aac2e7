/* The logger grammar. Only its tables are used: the build converts bison's XML report of this file into the
   table form that the logger parser reads, so the rules stand here in production order without actions. */
%expect 0

%token NUMBER 257 VARIABLE 258 VARCH 259 CHANNELNUMBER 260 CHANNELVAR 261 TEXT 262 CR 263 IDENTIFIER 264
%token TIME 265 IF 266 ELSEIF 267 ELSE 268 ENDIF 269 DO 270 UNTIL 271 WHILE 272 WEND 273 WAIT 274 FOR 275
%token DOWNTO 276 TO 277 STEP 278 NEXT 279 DELAY 280 CONTDELAY 281 AT 282 STOP 283 BREAK 284 END 285
%token INPUTOK 286 INPUTYN 287 INPUT 288 PRINT 289 COMMENT 290 LOG 291 GOSUB 292 RETURN 293 INCLUDE 294
%token LOCAL 295 CARD 296 TIMESWITCH 297 CASE 298 ENDCASE 299 ENDTIMESWITCH 300 FROM 301 AS 302
%token OR 303 AND 304 NE 305 LE 306 GE 307 INC 308 DEC 309 NEG 310

%left OR
%left AND
%left '=' NE
%left '<' '>' LE GE
%left '+' '-'
%left '*' '/' '%'
%precedence PREFIX '!'
%right '^'

%start program

%%

program: include_section body ;                                                      /* 1 */
include_section: %empty ;                                                            /* 2 */
include_section: include_list CR ;
include_list: include_line ;
include_list: include_list CR include_line ;
include_line: INCLUDE string ;
body: %empty ;
body: body subroutine ;
body: body statement ;
statement_list: %empty ;                                                             /* 10 */
statement_list: statement_list statement ;
statement: simple_line ;
statement: IF expression CR statement_list opt_elseif_list opt_else ENDIF CR ;
statement: WHILE expression CR statement_list WEND CR ;
statement: WAIT expression CR ;
statement: DO CR statement_list UNTIL expression CR ;
statement: FOR assignment direction expression opt_step CR statement_list NEXT CR ;
statement: GOSUB IDENTIFIER gosub_args CR ;
statement: TIMESWITCH CR opt_tscaselist ENDTIMESWITCH CR ;
simple_line: simple_statement CR ;                                                   /* 20 */
simple_line: CR ;
simple_statement: STOP ;
simple_statement: BREAK ;
simple_statement: END ;
simple_statement: assignment ;
simple_statement: DELAY expression ;
simple_statement: CONTDELAY expression ;
simple_statement: AT expression ;
simple_statement: INPUTOK string ;
simple_statement: INPUTYN variable_ref string ;                                      /* 30 */
simple_statement: INPUT variable_ref '[' expression ']' '-' '[' expression ']' opt_default string ;
simple_statement: PRINT string ;
simple_statement: COMMENT string ;
simple_statement: LOG string ;
simple_statement: INC variable_ref ;
simple_statement: DEC variable_ref ;
simple_statement: CARD string ;
simple_statement: IDENTIFIER '.' IDENTIFIER command_args ;
string: '"' stringpartlist '"' ;
stringpartlist: %empty ;                                                             /* 40 */
stringpartlist: stringpartlist stringpart ;
stringpart: TEXT ;
stringpart: variable_ref ;
variable_ref: VARIABLE ;
variable_ref: VARCH channel_spec ;
channel_spec: CHANNELNUMBER ;
channel_spec: CHANNELVAR ;
opt_elseif_list: elseif_list ;
opt_elseif_list: %empty ;
elseif_list: elseif_list elseif_part ;                                               /* 50 */
elseif_list: elseif_part ;
elseif_part: ELSEIF expression CR statement_list ;
opt_else: ELSE CR statement_list ;
opt_else: %empty ;
assignment: variable_ref '=' expression ;
direction: DOWNTO ;
direction: TO ;
opt_step: STEP expression ;
opt_step: %empty ;
opt_default: ':' '[' expression ']' ;                                                /* 60 */
opt_default: %empty ;
subroutine: IDENTIFIER ':' param_list CR opt_local statement_list RETURN CR ;
param_list: %empty ;
param_list: param_list variable_ref ;
opt_local: %empty ;
opt_local: LOCAL param_list CR ;
command_args: %empty ;
command_args: command_args command_arg ;
command_arg: string ;
command_arg: variable_ref ;                                                          /* 70 */
command_arg: '[' expression ']' ;
gosub_args: %empty ;
gosub_args: gosub_args arg ;
arg: NUMBER ;
arg: variable_ref ;
arg: TIME ;
arg: '[' expression ']' ;
opt_tscaselist: %empty ;
opt_tscaselist: opt_tscaselist tscase ;
tscase: CASE tscaseparamlist CR statement_list ENDCASE CR ;                          /* 80 */
tscaseparamlist: tscaseparam ;
tscaseparamlist: tscaseparamlist ',' tscaseparam ;
tscaseparam: arg ;
tscaseparam: FROM arg TO arg STEP arg ;
expression: NUMBER ;
expression: variable_ref ;
expression: TIME ;
expression: expression OR expression ;
expression: expression AND expression ;
expression: expression '=' expression ;                                              /* 90 */
expression: expression NE expression ;
expression: expression '<' expression ;
expression: expression '>' expression ;
expression: expression LE expression ;
expression: expression GE expression ;
expression: expression '+' expression ;
expression: expression '-' expression ;
expression: expression '*' expression ;
expression: expression '/' expression ;
expression: expression '%' expression ;                                              /* 100 */
expression: '-' expression %prec PREFIX ;
expression: '!' expression ;
expression: expression '^' expression ;
expression: '(' expression ')' ;                                                     /* 104 */
